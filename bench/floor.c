// The floor of a redirected jump: the file system calls that the jump cannot do without, and
// nothing else. The benchmark's node holds a whole record. Usage: floor NODE (NODE/NWORK/DOORS.TMP
// jumps to the files menu, code 5)
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

enum { recordSize = 256, menuCodeOffset = 28, filesMenuCode = 5 };

static const char doorStateSuffix[] = "/NWORK/DOORS.TMP";
static const char banner[] =
    "Tarnwick Version 1.0 by Brisleth\r\n"
    "Brisleth's Tarnwick\r\n"
    "Moves a node's user to another menu by rewriting NWORK\\DOORS.TMP.\r\n"
    "Jumping from ";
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

int main(int argc, char** argv) {
    static char path[4096];
    static unsigned char record[recordSize];
    static char report[512];

    if (argc != 2 || strlen(argv[1]) + sizeof doorStateSuffix > sizeof path) {
        return 2;
    }
    append(path, append(path, 0, argv[1]), doorStateSuffix);

    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    fd = open(path, O_RDWR | O_CLOEXEC | O_NONBLOCK);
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

    size_t length = append(report, 0, banner);
    length = append(report, length, fromName(oldCode));
    length = append(report, length, toFilesMenu);
    return write(STDOUT_FILENO, report, length) == (ssize_t)length ? 0 : 1;
}
