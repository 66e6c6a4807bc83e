// Times whole process runs of several programs side by side: in every sample each program in
// turn is started RUNS times (standard input and output on /dev/null) and waited for.
//
// Usage: runner RUNS SAMPLES GROUP [::: GROUP]...   with GROUP: [-n RUNS] LABEL PROGRAM [ARG...]
// (-n: this program's own runs per sample, for slow ones; times are per run either way)
// Prints, one item a line (times in nanoseconds per run):
//   sample I LABEL NS     each sample of each program
//   median LABEL NS       the median of a program's samples
//   ratio A B R           for each ordered pair: the median over i of A's sample i / B's sample i
// Exits 1 when a program cannot be started or does not exit with status 0, 2 on a usage error.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { maxPrograms = 16 };

struct Program {
    const char* label;
    int runs;
    char** argv; // the PROGRAM and its arguments, null-terminated in place of the ":::"
    double* samples;
};

static double nowNanoseconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e9 + (double)now.tv_nsec;
}

static int compareDoubles(const void* left, const void* right) {
    const double a = *(const double*)left;
    const double b = *(const double*)right;
    return (a > b) - (a < b);
}

static double median(const double* values, int count) {
    double* sorted = malloc((size_t)count * sizeof *sorted);
    if (sorted == NULL) {
        perror("runner: malloc");
        exit(1);
    }
    memcpy(sorted, values, (size_t)count * sizeof *sorted);
    qsort(sorted, (size_t)count, sizeof *sorted, compareDoubles);
    const double middle = count % 2 == 1 ? sorted[count / 2]
                                         : (sorted[count / 2 - 1] + sorted[count / 2]) / 2.0;
    free(sorted);
    return middle;
}

// One start of the program, waited for; any exit other than status 0 ends the benchmark.
static void runOnce(const struct Program* program, const posix_spawn_file_actions_t* actions) {
    pid_t pid;
    const int spawned = posix_spawnp(&pid, program->argv[0], actions, NULL, program->argv, environ);
    if (spawned != 0) {
        fprintf(stderr, "runner: cannot start %s (%s): %s\n", program->label, program->argv[0],
                strerror(spawned));
        exit(1);
    }
    int status;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            perror("runner: waitpid");
            exit(1);
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "runner: %s ended with %s %d\n", program->label,
                WIFEXITED(status) ? "exit status" : "signal",
                WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        exit(1);
    }
}

static double timeRuns(const struct Program* program, const posix_spawn_file_actions_t* actions,
                       int runs) {
    const double start = nowNanoseconds();
    for (int run = 0; run < runs; ++run) {
        runOnce(program, actions);
    }
    return (nowNanoseconds() - start) / runs;
}

static int parsePositive(const char* text, const char* what) {
    char* end;
    const long value = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 1 || value > 1000000) {
        fprintf(stderr, "runner: %s must be a number from 1 to 1000000, not '%s'\n", what, text);
        exit(2);
    }
    return (int)value;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: runner RUNS SAMPLES [-n RUNS] LABEL PROGRAM [ARG...] "
                        "[::: [-n RUNS] LABEL PROGRAM [ARG...]]...\n");
        return 2;
    }
    const int runs = parsePositive(argv[1], "RUNS");
    const int samples = parsePositive(argv[2], "SAMPLES");

    struct Program programs[maxPrograms];
    int programCount = 0;
    for (int arg = 3; arg < argc;) {
        int groupRuns = runs;
        if (strcmp(argv[arg], "-n") == 0 && arg + 1 < argc) {
            groupRuns = parsePositive(argv[arg + 1], "-n RUNS");
            arg += 2;
        }
        if (programCount == maxPrograms || arg + 1 >= argc || strcmp(argv[arg], ":::") == 0 ||
            strcmp(argv[arg + 1], ":::") == 0) {
            fprintf(stderr, "runner: each ::: group needs a LABEL and a PROGRAM (at most %d)\n",
                    maxPrograms);
            return 2;
        }
        struct Program* program = &programs[programCount++];
        program->label = argv[arg];
        program->runs = groupRuns;
        program->argv = &argv[arg + 1];
        program->samples = calloc((size_t)samples, sizeof *program->samples);
        if (program->samples == NULL) {
            perror("runner: calloc");
            return 1;
        }
        arg += 2;
        while (arg < argc && strcmp(argv[arg], ":::") != 0) {
            ++arg;
        }
        if (arg < argc) {
            argv[arg++] = NULL;
        }
    }
    if (programCount == 0) {
        fprintf(stderr, "runner: no program to time\n");
        return 2;
    }

    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) {
        perror("runner: /dev/null");
        return 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, devNull, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, devNull, STDOUT_FILENO);

    // One untimed round first, so that every program starts from warm caches.
    for (int p = 0; p < programCount; ++p) {
        timeRuns(&programs[p], &actions, programs[p].runs / 10 + 1);
    }
    // The programs take turns within every sample, so a drift of the machine hits all alike.
    for (int sample = 0; sample < samples; ++sample) {
        for (int p = 0; p < programCount; ++p) {
            programs[p].samples[sample] = timeRuns(&programs[p], &actions, programs[p].runs);
            printf("sample %d %s %.0f\n", sample + 1, programs[p].label,
                   programs[p].samples[sample]);
        }
    }

    for (int p = 0; p < programCount; ++p) {
        printf("median %s %.0f\n", programs[p].label, median(programs[p].samples, samples));
    }
    double* ratios = malloc((size_t)samples * sizeof *ratios);
    if (ratios == NULL) {
        perror("runner: malloc");
        return 1;
    }
    for (int a = 0; a < programCount; ++a) {
        for (int b = 0; b < programCount; ++b) {
            if (a == b) {
                continue;
            }
            for (int sample = 0; sample < samples; ++sample) {
                ratios[sample] = programs[a].samples[sample] / programs[b].samples[sample];
            }
            printf("ratio %s %s %.4f\n", programs[a].label, programs[b].label,
                   median(ratios, samples));
        }
    }
    free(ratios);
    return 0;
}
