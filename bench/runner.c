// Times whole process runs of several programs against each other, all on one core. In every
// round each program is started once and waited for, in turn, in an order drawn at random for
// that round, so that a change in the machine's load hits every program alike and none always
// follows the same other one; the ratio of two
// programs is taken round by round (A's run over B's run of the same round, a few milliseconds
// apart). A repeat is ROUNDS rounds: its figure for a program is its median run, for a pair the
// median of the round ratios. The result is the median of the repeats, with their range.
//
// Usage: runner [-c CORE] [-r REPEATS] ROUNDS GROUP [::: GROUP]...
//        with GROUP: [-t] [-e NAME=VALUE]... LABEL PROGRAM [ARG...]
//   -c CORE        the core that the runner and every run are pinned to (by default the
//                  highest-numbered core that the runner may use)
//   -r REPEATS     the repeats, 3 by default
//   -t             standard input and output are a terminal instead of /dev/null: one
//                  pseudo-terminal of 80 x 25, the run's controlling terminal, reset before
//                  every run; the runner reads what the run draws on it, as a terminal does,
//                  and answers each cursor position query (ESC [ 6 n) with line 1, column 1
//   -e NAME=VALUE  set in the program's environment
// Prints, one item a line (times in nanoseconds per run; wall from the start to the reaped exit,
// CPU the run's user plus system time as wait4 gives it):
//   core CORE
//   repeat R LABEL WALL CPU                 a program's median run in repeat R
//   median LABEL WALL CPU                   the median of its repeats
//   ratio A B WALL LOW HIGH CPU LOW HIGH    for each ordered pair, the median of the repeats'
//                                           ratios, their lowest and their highest
//   terminal LABEL QUERIES BYTES            for a program on the terminal: the queries answered
//                                           and the bytes drawn, per run
// Exits 1 when a program cannot be started or does not exit with status 0, or the terminal
// fails; 2 on a usage error.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { maxPrograms = 16, maxSettings = 8 };

static const char cursorQuery[] = "\x1b[6n";
static const char cursorReply[] = "\x1b[1;1R";

struct Program {
    const char* label;
    char** argv; // the PROGRAM and its arguments, null-terminated in place of the ":::"
    char** envp;
    int onTerminal;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    double* wall; // per round of the current repeat
    double* cpu;
    long long runs;
    long long queries;
    long long bytes;
};

// The pseudo-terminal: the runner keeps its own descriptor of the run's side open, so that the
// terminal stays the same between runs and never hangs up.
struct Terminal {
    int master;
    int slave;
    char slaveName[128];
    struct termios modes; // as the terminal starts, given back before every run
    size_t queryMatched;  // bytes of a query seen so far, a query may span two reads
    struct Program* drawing;
};

static struct Terminal terminal = {-1, -1, "", {0}, 0, NULL};

static void failWith(const char* what) {
    fprintf(stderr, "runner: %s: %s\n", what, strerror(errno));
    exit(1);
}

static void* allocate(size_t size) {
    void* memory = calloc(1, size);
    if (memory == NULL) {
        failWith("calloc");
    }
    return memory;
}

static double nowNanoseconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec * 1e9 + (double)now.tv_nsec;
}

static double nanoseconds(struct timeval time) {
    return (double)time.tv_sec * 1e9 + (double)time.tv_usec * 1e3;
}

static int compareDoubles(const void* left, const void* right) {
    const double a = *(const double*)left;
    const double b = *(const double*)right;
    return (a > b) - (a < b);
}

// Sorts values in place.
static double median(double* values, int count) {
    qsort(values, (size_t)count, sizeof *values, compareDoubles);
    return count % 2 == 1 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2.0;
}

static int parseNumber(const char* text, const char* what, long lowest) {
    char* end;
    const long value = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < lowest || value > 1000000) {
        fprintf(stderr, "runner: %s must be a number from %ld to 1000000, not '%s'\n", what, lowest,
                text);
        exit(2);
    }
    return (int)value;
}

static int pinToCore(int wanted) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        failWith("sched_getaffinity");
    }
    int core = wanted;
    for (int candidate = CPU_SETSIZE - 1; core < 0 && candidate >= 0; --candidate) {
        if (CPU_ISSET((size_t)candidate, &allowed)) {
            core = candidate;
        }
    }
    if (core < 0 || core >= CPU_SETSIZE || !CPU_ISSET((size_t)core, &allowed)) {
        fprintf(stderr, "runner: core %d is not one that this process may run on\n", core);
        exit(2);
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET((size_t)core, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) {
        failWith("sched_setaffinity");
    }
    return core;
}

// The environment with each NAME=VALUE of settings in place of the NAME it had.
static char** environmentWith(char** settings, int settingCount) {
    int count = 0;
    while (environ[count] != NULL) {
        ++count;
    }
    char** envp = allocate((size_t)(count + settingCount + 1) * sizeof *envp);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        int replaced = 0;
        for (int s = 0; s < settingCount; ++s) {
            const size_t nameLength = (size_t)(strchr(settings[s], '=') - settings[s]) + 1;
            replaced |= strncmp(environ[i], settings[s], nameLength) == 0;
        }
        if (!replaced) {
            envp[kept++] = environ[i];
        }
    }
    for (int s = 0; s < settingCount; ++s) {
        envp[kept++] = settings[s];
    }
    envp[kept] = NULL;
    return envp;
}

static void openTerminal(void) {
    terminal.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.master < 0 || grantpt(terminal.master) != 0 || unlockpt(terminal.master) != 0 ||
        ptsname_r(terminal.master, terminal.slaveName, sizeof terminal.slaveName) != 0) {
        failWith("the pseudo-terminal");
    }
    const struct winsize size = {.ws_row = 25, .ws_col = 80};
    if (ioctl(terminal.master, TIOCSWINSZ, &size) != 0) {
        failWith("TIOCSWINSZ");
    }
    terminal.slave = open(terminal.slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.slave < 0 || tcgetattr(terminal.slave, &terminal.modes) != 0) {
        failWith(terminal.slaveName);
    }
    const int flags = fcntl(terminal.master, F_GETFL);
    if (flags < 0 || fcntl(terminal.master, F_SETFL, flags | O_NONBLOCK) != 0) {
        failWith("the pseudo-terminal's flags");
    }
}

// Reads what has been drawn, answering every cursor position query in it.
static void readTerminal(void) {
    char bytes[4096];
    while (1) {
        const ssize_t count = read(terminal.master, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno == EAGAIN) {
            return;
        }
        if (count <= 0) {
            failWith("reading the pseudo-terminal");
        }
        if (terminal.drawing != NULL) {
            terminal.drawing->bytes += count;
        }
        for (ssize_t i = 0; i < count; ++i) {
            const size_t matched = terminal.queryMatched;
            if (bytes[i] == cursorQuery[matched]) {
                terminal.queryMatched = matched + 1;
            } else {
                terminal.queryMatched = bytes[i] == cursorQuery[0] ? 1 : 0;
            }
            if (terminal.queryMatched == sizeof cursorQuery - 1) {
                terminal.queryMatched = 0;
                if (write(terminal.master, cursorReply, sizeof cursorReply - 1) !=
                    (ssize_t)(sizeof cursorReply - 1)) {
                    failWith("answering the cursor position query");
                }
                if (terminal.drawing != NULL) {
                    ++terminal.drawing->queries;
                }
            }
        }
    }
}

// Waits for the run on the terminal to end, reading the terminal meanwhile; a process
// descriptor tells when it ends, or, where the kernel has none, a look every millisecond.
static void serveTerminal(pid_t pid, int* status, struct rusage* usage) {
    int processFd = -1;
#ifdef SYS_pidfd_open
    processFd = (int)syscall(SYS_pidfd_open, pid, 0);
#endif
    while (1) {
        struct pollfd ready[2] = {{terminal.master, POLLIN, 0}, {processFd, POLLIN, 0}};
        const int polled = poll(ready, processFd >= 0 ? 2 : 1, processFd >= 0 ? -1 : 1);
        if (polled < 0 && errno != EINTR) {
            failWith("poll");
        }
        if (polled > 0 && (ready[0].revents & POLLIN) != 0) {
            readTerminal();
        }
        if (processFd < 0 || (ready[1].revents & POLLIN) != 0) {
            const pid_t ended = wait4(pid, status, WNOHANG, usage);
            if (ended < 0 && errno != EINTR) {
                failWith("wait4");
            }
            if (ended == pid) {
                break;
            }
        }
    }
    if (processFd >= 0) {
        close(processFd);
    }
}

static void prepareProgram(struct Program* program, int devNull) {
    posix_spawn_file_actions_init(&program->actions);
    posix_spawnattr_init(&program->attributes);
    if (program->onTerminal) {
        // A new session, so that opening the terminal makes it the controlling terminal.
        posix_spawnattr_setflags(&program->attributes, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_addopen(&program->actions, STDIN_FILENO, terminal.slaveName,
                                         O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&program->actions, STDIN_FILENO, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&program->actions, devNull, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&program->actions, devNull, STDOUT_FILENO);
    }
}

// One start of the program, waited for; any exit other than status 0 ends the benchmark.
static void runOnce(struct Program* program, double* wall, double* cpu) {
    if (program->onTerminal) {
        if (tcsetattr(terminal.slave, TCSANOW, &terminal.modes) != 0 ||
            tcflush(terminal.slave, TCIFLUSH) != 0) {
            failWith("resetting the pseudo-terminal");
        }
        terminal.drawing = program;
    }
    const double start = nowNanoseconds();
    pid_t pid;
    const int spawned = posix_spawnp(&pid, program->argv[0], &program->actions,
                                     &program->attributes, program->argv, program->envp);
    if (spawned != 0) {
        fprintf(stderr, "runner: cannot start %s (%s): %s\n", program->label, program->argv[0],
                strerror(spawned));
        exit(1);
    }
    int status = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    if (program->onTerminal) {
        serveTerminal(pid, &status, &usage);
    } else {
        while (wait4(pid, &status, 0, &usage) < 0) {
            if (errno != EINTR) {
                failWith("wait4");
            }
        }
    }
    *wall = nowNanoseconds() - start;
    *cpu = nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime);
    ++program->runs;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "runner: %s ended with %s %d\n", program->label,
                WIFEXITED(status) ? "exit status" : "signal",
                WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        exit(1);
    }
    if (program->onTerminal) {
        readTerminal(); // the rest of what it drew, not timed
    }
}

// xorshift64*, seeded from the kernel's random bytes: the order of each round is drawn afresh,
// so that no program always follows the same other one (a run that follows a terminal run, or
// one that follows a run of another binary, is slower for reasons of the machine, not its own).
static unsigned long long randomState;

static void seedRandom(void) {
    if (getrandom(&randomState, sizeof randomState, 0) != (ssize_t)sizeof randomState) {
        randomState = (unsigned long long)time(NULL) ^ ((unsigned long long)getpid() << 32);
    }
    randomState |= 1;
}

static unsigned long long nextRandom(void) {
    randomState ^= randomState >> 12;
    randomState ^= randomState << 25;
    randomState ^= randomState >> 27;
    return randomState * 0x2545F4914F6CDD1DULL;
}

// Every program once, in an order drawn at random for the round (Fisher-Yates).
static void runRound(struct Program* programs, int programCount, int round) {
    int order[maxPrograms];
    for (int i = 0; i < programCount; ++i) {
        order[i] = i;
    }
    for (int i = programCount - 1; i > 0; --i) {
        const int j = (int)(nextRandom() % (unsigned long long)(i + 1));
        const int swapped = order[i];
        order[i] = order[j];
        order[j] = swapped;
    }
    for (int i = 0; i < programCount; ++i) {
        const int p = order[i];
        runOnce(&programs[p], &programs[p].wall[round], &programs[p].cpu[round]);
    }
}

static void usage(void) {
    fprintf(stderr, "usage: runner [-c CORE] [-r REPEATS] ROUNDS [-t] [-e NAME=VALUE]... LABEL "
                    "PROGRAM [ARG...] [::: [-t] [-e NAME=VALUE]... LABEL PROGRAM [ARG...]]...\n");
    exit(2);
}

int main(int argc, char** argv) {
    int wantedCore = -1;
    int repeats = 3;
    int arg = 1;
    for (; arg + 1 < argc && argv[arg][0] == '-'; arg += 2) {
        if (strcmp(argv[arg], "-c") == 0) {
            wantedCore = parseNumber(argv[arg + 1], "-c CORE", 0);
        } else if (strcmp(argv[arg], "-r") == 0) {
            repeats = parseNumber(argv[arg + 1], "-r REPEATS", 1);
        } else {
            usage();
        }
    }
    if (arg + 2 >= argc) {
        usage();
    }
    const int rounds = parseNumber(argv[arg++], "ROUNDS", 1);

    struct Program programs[maxPrograms];
    memset(programs, 0, sizeof programs);
    int programCount = 0;
    int anyOnTerminal = 0;
    while (arg < argc) {
        if (programCount == maxPrograms) {
            fprintf(stderr, "runner: at most %d programs\n", maxPrograms);
            return 2;
        }
        struct Program* program = &programs[programCount++];
        char* settings[maxSettings];
        int settingCount = 0;
        while (arg < argc) {
            if (strcmp(argv[arg], "-t") == 0) {
                program->onTerminal = 1;
                ++arg;
            } else if (strcmp(argv[arg], "-e") == 0 && arg + 1 < argc &&
                       strchr(argv[arg + 1], '=') != NULL && argv[arg + 1][0] != '=' &&
                       settingCount < maxSettings) {
                settings[settingCount++] = argv[arg + 1];
                arg += 2;
            } else {
                break;
            }
        }
        if (arg + 1 >= argc || strcmp(argv[arg], ":::") == 0 || strcmp(argv[arg + 1], ":::") == 0) {
            fprintf(stderr, "runner: each ::: group needs a LABEL and a PROGRAM\n");
            return 2;
        }
        program->label = argv[arg];
        program->argv = &argv[arg + 1];
        program->envp = environmentWith(settings, settingCount);
        program->wall = allocate((size_t)rounds * sizeof *program->wall);
        program->cpu = allocate((size_t)rounds * sizeof *program->cpu);
        anyOnTerminal |= program->onTerminal;
        arg += 2;
        while (arg < argc && strcmp(argv[arg], ":::") != 0) {
            ++arg;
        }
        if (arg < argc) {
            argv[arg++] = NULL;
        }
    }

    printf("core %d\n", pinToCore(wantedCore));
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) {
        failWith("/dev/null");
    }
    if (anyOnTerminal) {
        openTerminal();
    }
    for (int p = 0; p < programCount; ++p) {
        prepareProgram(&programs[p], devNull);
    }

    // Per program and repeat its median run; per ordered pair and repeat the median ratio.
    double* repeatWall = allocate((size_t)(programCount * repeats) * sizeof *repeatWall);
    double* repeatCpu = allocate((size_t)(programCount * repeats) * sizeof *repeatCpu);
    const size_t pairValues = (size_t)(programCount * programCount * repeats);
    double* ratioWall = allocate(pairValues * sizeof *ratioWall);
    double* ratioCpu = allocate(pairValues * sizeof *ratioCpu);
    double* scratch = allocate((size_t)(rounds > repeats ? rounds : repeats) * sizeof *scratch);

    seedRandom();
    // Untimed rounds first, so that every program starts from warm caches.
    for (int round = 0; round < rounds / 10 + 1; ++round) {
        runRound(programs, programCount, round);
    }
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (int round = 0; round < rounds; ++round) {
            runRound(programs, programCount, round);
        }
        for (int a = 0; a < programCount; ++a) {
            const int at = a * repeats + repeat;
            memcpy(scratch, programs[a].wall, (size_t)rounds * sizeof *scratch);
            repeatWall[at] = median(scratch, rounds);
            memcpy(scratch, programs[a].cpu, (size_t)rounds * sizeof *scratch);
            repeatCpu[at] = median(scratch, rounds);
            printf("repeat %d %s %.0f %.0f\n", repeat + 1, programs[a].label, repeatWall[at],
                   repeatCpu[at]);
            for (int b = 0; b < programCount; ++b) {
                const size_t pairAt = (size_t)((a * programCount + b) * repeats + repeat);
                for (int round = 0; round < rounds; ++round) {
                    scratch[round] = programs[a].wall[round] / programs[b].wall[round];
                }
                ratioWall[pairAt] = median(scratch, rounds);
                // A run too short for the CPU clock counts as no time; its ratio is left out.
                int counted = 0;
                for (int round = 0; round < rounds; ++round) {
                    if (programs[b].cpu[round] > 0) {
                        scratch[counted++] = programs[a].cpu[round] / programs[b].cpu[round];
                    }
                }
                ratioCpu[pairAt] = counted > 0 ? median(scratch, counted) : 0;
            }
        }
        fflush(stdout);
    }

    for (int p = 0; p < programCount; ++p) {
        const double wall = median(&repeatWall[p * repeats], repeats);
        const double cpu = median(&repeatCpu[p * repeats], repeats);
        printf("median %s %.0f %.0f\n", programs[p].label, wall, cpu);
    }
    for (int a = 0; a < programCount; ++a) {
        for (int b = 0; b < programCount; ++b) {
            if (a == b) {
                continue;
            }
            double* wall = &ratioWall[(a * programCount + b) * repeats];
            double* cpu = &ratioCpu[(a * programCount + b) * repeats];
            const double wallMedian = median(wall, repeats);
            const double cpuMedian = median(cpu, repeats);
            printf("ratio %s %s %.4f %.4f %.4f %.4f %.4f %.4f\n", programs[a].label,
                   programs[b].label, wallMedian, wall[0], wall[repeats - 1], cpuMedian, cpu[0],
                   cpu[repeats - 1]);
        }
    }
    if (anyOnTerminal) {
        // What the terminal still holds of the last run, given time to arrive.
        struct pollfd ready = {terminal.master, POLLIN, 0};
        while (poll(&ready, 1, 100) > 0) {
            readTerminal();
        }
        for (int p = 0; p < programCount; ++p) {
            if (programs[p].onTerminal) {
                printf("terminal %s %.2f %.0f\n", programs[p].label,
                       (double)programs[p].queries / (double)programs[p].runs,
                       (double)programs[p].bytes / (double)programs[p].runs);
            }
        }
    }
    return 0;
}
