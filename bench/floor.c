// The floor of a redirected jump: the file system calls that the jump cannot do without, and
// nothing else. The benchmark's node holds a whole record. Usage: floor NODE (NODE/NWORK/DOORS.TMP
// jumps to the files menu, code 5)
//
// Built with -DEVERY_CALL it makes every system call that the jump itself makes after its start,
// in the same order, on an absolute node path: the break keys blocked, the check that standard
// output is a terminal, the banner written before the file is touched, the one read of NWORK,
// and for the read and the write a stat by name before the open, an fstat and a lock query
// after it. So it is what the jump's calls cost without the program around them.
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>
#ifdef EVERY_CALL
#include <dirent.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#endif

// Copies the node path and the fixed suffix into one buffer, reads the record, changes two bytes
// of it in memory and writes it back whole through a second descriptor. The previous code is kept
// only to name the menu in the report, which goes out once the file is synced and closed. Exit
// status is 2 for a bad argument and 1 for a failed call.
enum { recordSize = 256, menuCodeOffset = 28, filesMenuCode = 5 };

static const char doorStateSuffix[] = "/NWORK/DOORS.TMP";
static const char banner[] =
    "Tarnwick Version 1.0 by Brisleth\r\n"
    "Brisleth's Tarnwick\r\n"
    "Moves a node's user to another menu by rewriting NWORK\\DOORS.TMP.\r\n";
static const char jumpingFrom[] = "Jumping from ";
static const char toFilesMenu[] = " to Files Menu.\r\n";

static const char* fromName(int16_t menuCode) {
    switch (menuCode) {
    case 0:
        return "Doors Menu";
    case 3:
        return "Logon";
    case 4:
        return "Main Menu";
    case 5:
        return "Files Menu";
    case 6:
        return "Mesage Menu";
    case 7:
        return "Sysop Menu";
    default:
        return "";
    }
}

static size_t append(char* out, size_t length, const char* text) {
    const size_t textLength = strlen(text);
    memcpy(out + length, text, textLength);
    return length + textLength;
}

#ifdef EVERY_CALL
// The jump's calls before the file is touched: the break keys and SIGXFSZ blocked, standard
// output asked whether it is a terminal, the banner written, and NWORK read to its end.
static int startAsTheJump(char* path, size_t pathLength) {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGQUIT);
    sigaddset(&blocked, SIGPIPE);
    sigaddset(&blocked, SIGXFSZ);
    sigprocmask(SIG_BLOCK, &blocked, NULL);
    struct termios settings;
    ioctl(STDOUT_FILENO, TCGETS, &settings);
    if (write(STDOUT_FILENO, banner, sizeof banner - 1) != (ssize_t)(sizeof banner - 1)) {
        return 1;
    }
    static char entries[16384];
    char* const separator = path + pathLength - (sizeof "DOORS.TMP" - 1) - 1;
    *separator = '\0';
    const int directory = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    *separator = '/';
    if (directory < 0) {
        return 1;
    }
    ssize_t got;
    while ((got = getdents64(directory, entries, sizeof entries)) > 0) {
    }
    close(directory);
    return got < 0;
}

// The jump's open of the record: a stat by name first, then the open, an fstat and a lock query
// of the record's bytes.
static int openAsTheJump(const char* path, int access) {
    struct stat status;
    if (stat(path, &status) != 0) {
        return -1;
    }
    const int fd = open(path, access | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    struct flock lock = {.l_type = access == O_RDONLY ? F_RDLCK : F_WRLCK,
                         .l_whence = SEEK_SET,
                         .l_start = 0,
                         .l_len = recordSize};
    if (fd >= 0 && (fstat(fd, &status) != 0 || fcntl(fd, F_OFD_GETLK, &lock) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}
#else
static int openAsTheJump(const char* path, int access) {
    return open(path, access | O_CLOEXEC | O_NONBLOCK);
}
#endif

int main(int argc, char** argv) {
    static char path[4096];
    static unsigned char record[recordSize];
    static char report[512];

    if (argc != 2 || strlen(argv[1]) + sizeof doorStateSuffix > sizeof path) {
        return 2;
    }
    const size_t pathLength = append(path, append(path, 0, argv[1]), doorStateSuffix);
#ifdef EVERY_CALL
    if (startAsTheJump(path, pathLength) != 0) {
        return 1;
    }
#else
    (void)pathLength;
#endif

    int fd = openAsTheJump(path, O_RDONLY);
    if (fd < 0) {
        return 1;
    }
    const ssize_t got = pread(fd, record, recordSize, 0);
    close(fd);
    if (got < 0) {
        return 1;
    }

    // The write reads what it overwrites, then writes only the code's two bytes into the whole
    // record it found there.
    fd = openAsTheJump(path, O_RDWR);
    if (fd < 0) {
        return 1;
    }
    static const unsigned char filesCode[2] = {filesMenuCode, 0};
    if (pread(fd, record, recordSize, 0) != recordSize ||
        pwrite(fd, filesCode, sizeof filesCode, menuCodeOffset) != sizeof filesCode ||
        fdatasync(fd) != 0) {
        close(fd);
        return 1;
    }
    if (close(fd) != 0) {
        return 1;
    }
    // The menu code overwritten: signed 16 bits at bytes 28-29, least significant byte first.
    const int16_t oldCode = (int16_t)(record[menuCodeOffset] | record[menuCodeOffset + 1] << 8);

#ifdef EVERY_CALL
    // The banner went out before the file was touched.
    size_t length = append(report, 0, jumpingFrom);
#else
    size_t length = append(report, append(report, 0, banner), jumpingFrom);
#endif
    length = append(report, length, fromName(oldCode));
    length = append(report, length, toFilesMenu);
    return write(STDOUT_FILENO, report, length) == (ssize_t)length ? 0 : 1;
}
