// Another process that holds DOORS.TMP for the end-to-end tests: "share" opens it without
// sharing, "lock" opens it shared and locks bytes 0-255. It prints "held" (with " wine" when it
// runs under wine) once the file is held, and lets it go when its standard input ends.
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

#include "doorstate/door_state_record.hpp"
#include "support/windows_host.hpp"

using tarnwick::testing::runsUnderWine;
using tarnwick::testing::widened;

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "share") != 0 && std::strcmp(argv[1], "lock") != 0)) {
        std::fputs("usage: file_holder share|lock PATH\n", stderr);
        return 2;
    }
    const bool lock = std::strcmp(argv[1], "lock") == 0;
    const DWORD sharing = lock ? (FILE_SHARE_READ | FILE_SHARE_WRITE) : 0;
    const HANDLE file =
        ::CreateFileW(widened(argv[2]).c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "file_holder: open failed, error %lu\n", ::GetLastError());
        return 1;
    }
    OVERLAPPED atStart{};
    if (lock &&
        ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                     static_cast<DWORD>(tarnwick::doorstate::recordSize), 0, &atStart) == 0) {
        std::fprintf(stderr, "file_holder: lock failed, error %lu\n", ::GetLastError());
        return 1;
    }
    std::printf(runsUnderWine() ? "held wine\n" : "held\n");
    std::fflush(stdout);
    char ignored[64];
    DWORD count = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), ignored, sizeof ignored, &count, nullptr) !=
               0 &&
           count > 0) {
    }
    ::CloseHandle(file);
    return 0;
}
