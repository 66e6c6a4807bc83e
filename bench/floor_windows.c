// The floor of a redirected jump on Windows: the Win32 file calls that tarnwick.exe's jump cannot
// do without (the shared CreateFileW opens, ReadFile and WriteFile at offset 0, FlushFileBuffers)
// and the report written to standard output, nothing else.
// Usage: floor_windows NODE   (NODE\NWORK\DOORS.TMP jumps to the files menu, code 5)
#include <string.h>
#include <windows.h>

enum { recordSize = 256, menuCodeOffset = 28, filesMenuCode = 5, pathRoom = 4096 };

static const char report[] =
    "Tarnwick Version 1.0 by Brisleth\r\n"
    "Brisleth's Tarnwick\r\n"
    "Moves a node's user to another menu by rewriting NWORK\\DOORS.TMP.\r\n"
    "Jumping from Main Menu to Files Menu.\r\n";

static HANDLE openShared(const wchar_t* path, DWORD access) {
    return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, NULL);
}

int main(int argc, char** argv) {
    static const char suffix[] = "\\NWORK\\DOORS.TMP";
    static wchar_t path[pathRoom];
    static unsigned char record[recordSize];
    if (argc != 2 || strlen(argv[1]) + sizeof suffix > pathRoom) {
        return 2;
    }
    size_t length = 0;
    for (const char* c = argv[1]; *c != '\0'; ++c) {
        path[length++] = (wchar_t)(unsigned char)*c;
    }
    for (const char* c = suffix; *c != '\0'; ++c) {
        path[length++] = (wchar_t)(unsigned char)*c;
    }

    HANDLE file = openShared(path, GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    OVERLAPPED atStart;
    memset(&atStart, 0, sizeof atStart);
    DWORD count = 0;
    const BOOL read = ReadFile(file, record, recordSize, &count, &atStart);
    CloseHandle(file);
    if (!read) {
        return 1;
    }
    // The write reads what it overwrites, then writes only the code's two bytes.
    file = openShared(path, GENERIC_READ | GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    memset(&atStart, 0, sizeof atStart);
    static const unsigned char filesCode[2] = {filesMenuCode, 0};
    OVERLAPPED atCode;
    memset(&atCode, 0, sizeof atCode);
    atCode.Offset = menuCodeOffset;
    const BOOL written = ReadFile(file, record, recordSize, &count, &atStart) &&
                         WriteFile(file, filesCode, sizeof filesCode, &count, &atCode) &&
                         count == sizeof filesCode && FlushFileBuffers(file);
    CloseHandle(file);
    if (!written) {
        return 1;
    }
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), report, sizeof report - 1, &count, NULL);
    return 0;
}
