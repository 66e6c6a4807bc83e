// The Windows platform's text: the command tail after the program's name, code page 437, and
// Win32 error codes as failure kinds.
#include <string>

#include <gtest/gtest.h>

#include "platform/windows/win32.hpp"

namespace tarnwick::platform::windows {
namespace {

// A name that opens with a quote runs to the next quote, or to the end of the line if there is
// none; any other name ends at the first blank or tab. A quote inside an unquoted name protects
// nothing: tar"nw ick" x is cut after tar"nw, which leaves the tail  ick" x with its leading
// blank.
TEST(WindowsTextTest, ProgramNameEndsByWindowsOwnRule) {
    struct LineCase {
        const wchar_t* line;
        const wchar_t* tail;
    };
    const LineCase cases[] = {
        {L"tarnwick.exe C:\\BBS\\NODE1 FILES", L" C:\\BBS\\NODE1 FILES"},
        {L"\"C:\\Program Files\\tarnwick.exe\" C:\\BBS FILES", L" C:\\BBS FILES"},
        {L"\"C:\\Door Kit\\tarnwick.exe\"main", L"main"},
        {L"tarnwick.exe\tC:\\BBS", L"\tC:\\BBS"},
        {L"tar\"nw ick\" x", L" ick\" x"},
        {L"tarnwick.exe  \"C:\\BBS\\NODE 1\"  files ", L"  \"C:\\BBS\\NODE 1\"  files "},
        {L"tarnwick.exe", L""},
        {L"\"C:\\tarnwick.exe", L""},
        {L"", L""},
    };
    for (const LineCase& c : cases) {
        // The index comes from the address of c within the array, so c has to stay a reference; a
        // copy would lie elsewhere.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        // Wrapped in std::wstring so that characters are compared; c.tail alone is a pointer.
        EXPECT_EQ(std::wstring(commandLineAfterProgramName(c.line)), std::wstring(c.tail));
    }
}

TEST(WindowsTextTest, TextIsCodePage437WithQuestionMarksForTheRest) {
    struct TextCase {
        const wchar_t* text;
        std::string bytes;
    };
    const TextCase cases[] = {
        {L"C:\\BBS files", "C:\\BBS files"},
        {L"\u00E9\u00FC\u00C7\u00A3\u2591\u03B1", "\x82\x81\x80\x9C\xB0\xE0"},
        // No look-alike letter: A with macron, a CJK character, Cyrillic A are all lacking.
        {L"\u0100\u4E2D\u0410x", "???x"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The buffer must hold the longest row, "C:\BBS files" with 12 bytes.
        std::string bytes(16, '\0');
        // The conversion runs first, as the argument of resize, and fills the buffer; its returned
        // count then cuts off the unused zeros. Three characters written give a string of length
        // 3, not 16.
        bytes.resize(toCodePage437(c.text, bytes.data(), bytes.size()));
        EXPECT_EQ(bytes, c.bytes);
    }
}

// Several codes may share one kind, as a sharing and a lock violation do, and a code without a
// kind of its own is expected as Other rather than as a neighbouring kind.
TEST(WindowsTextTest, ErrorCodesAreTheirKinds) {
    struct CodeCase {
        DWORD code;
        Failure failure;
    };
    const CodeCase cases[] = {
        {ERROR_FILE_NOT_FOUND, Failure::NotFound},
        {ERROR_PATH_NOT_FOUND, Failure::PathNotFound},
        {ERROR_BAD_NETPATH, Failure::PathNotFound},
        {ERROR_BAD_NET_NAME, Failure::PathNotFound},
        {ERROR_TOO_MANY_OPEN_FILES, Failure::TooManyOpenFiles},
        {ERROR_WRITE_PROTECT, Failure::WriteProtected},
        {ERROR_SHARING_VIOLATION, Failure::SharingViolation},
        {ERROR_LOCK_VIOLATION, Failure::SharingViolation},
        {ERROR_INVALID_DRIVE, Failure::NoDrive},
        {ERROR_DEV_NOT_EXIST, Failure::NoDrive},
        {ERROR_NOT_READY, Failure::NotReady},
        {ERROR_UNRECOGNIZED_MEDIA, Failure::MediaError},
        {ERROR_CRC, Failure::MediaError},
        {ERROR_SECTOR_NOT_FOUND, Failure::MediaError},
        {ERROR_WRITE_FAULT, Failure::WriteFault},
        {ERROR_READ_FAULT, Failure::DeviceError},
        {ERROR_GEN_FAILURE, Failure::DeviceError},
        {ERROR_IO_DEVICE, Failure::DeviceError},
        {ERROR_DISK_FULL, Failure::DiskFull},
        {ERROR_HANDLE_DISK_FULL, Failure::DiskFull},
        {ERROR_NOT_ENOUGH_MEMORY, Failure::OutOfMemory},
        {ERROR_OUTOFMEMORY, Failure::OutOfMemory},
        {ERROR_ACCESS_DENIED, Failure::AccessRefused},
        {ERROR_FILE_EXISTS, Failure::Exists},
        {ERROR_INVALID_NAME, Failure::Other},
        {ERROR_BAD_DEV_TYPE, Failure::Other},
    };
    for (const CodeCase& c : cases) {
        // The number is traced because a failed comparison shows only the two kinds, and many rows
        // share a kind.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(failureOf(c.code), c.failure);
    }
}

} // namespace
} // namespace tarnwick::platform::windows
