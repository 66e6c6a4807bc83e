// The jump's write on Windows as the calls it makes on the record's handle: a flush cannot be
// seen on the disk, so the Win32 calls of the files are watched through their table instead.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "doorstate/door_state_record.hpp"
#include "platform/windows/file_calls.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::doorstate {
namespace {

namespace fs = std::filesystem;

using platform::windows::FileCalls;
using platform::windows::fileCalls;

/// A call on an open handle: its name, and for a write the count and the offset.
struct Call {
    HANDLE handle;
    std::string text;
};

std::vector<Call> callsMade;
const FileCalls systemCalls;

std::uint64_t offsetOf(const OVERLAPPED* position) {
    return position == nullptr
               ? 0
               : (static_cast<std::uint64_t>(position->OffsetHigh) << 32U) | position->Offset;
}

HANDLE WINAPI recordOpen(LPCWSTR name, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
                         DWORD disposition, DWORD flags, HANDLE model) {
    const HANDLE opened =
        systemCalls.createFileW(name, access, sharing, security, disposition, flags, model);
    const bool writes = (access & GENERIC_WRITE) != 0;
    callsMade.push_back({opened, writes ? "CreateFileW to read and write" : "CreateFileW to read"});
    return opened;
}

BOOL WINAPI recordRead(HANDLE file, LPVOID buffer, DWORD size, LPDWORD count,
                       LPOVERLAPPED position) {
    callsMade.push_back({file, "ReadFile"});
    return systemCalls.readFile(file, buffer, size, count, position);
}

BOOL WINAPI recordWrite(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD count,
                        LPOVERLAPPED position) {
    callsMade.push_back({file, "WriteFile " + std::to_string(size) + " bytes at " +
                                   std::to_string(offsetOf(position))});
    return systemCalls.writeFile(file, bytes, size, count, position);
}

BOOL WINAPI recordFlush(HANDLE file) {
    callsMade.push_back({file, "FlushFileBuffers"});
    return systemCalls.flushFileBuffers(file);
}

BOOL WINAPI recordClose(HANDLE file) {
    callsMade.push_back({file, "CloseHandle"});
    return systemCalls.closeHandle(file);
}

class WindowsRecordWriteTest : public tarnwick::testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        callsMade.clear();
    }
    void TearDown() override {
        fileCalls() = FileCalls{};
        TempDirTest::TearDown();
    }
    /// From here on, the calls on open handles are recorded in callsMade.
    static void recordCalls() {
        FileCalls& calls = fileCalls();
        calls.createFileW = recordOpen;
        calls.readFile = recordRead;
        calls.writeFile = recordWrite;
        calls.flushFileBuffers = recordFlush;
        calls.closeHandle = recordClose;
    }
    /// The calls recorded on the handle that the record was written through, from its open on:
    /// a handle's value is used again once it is closed.
    static std::vector<std::string> callsOnTheWrittenHandle() {
        std::size_t write = callsMade.size();
        for (std::size_t at = 0; at < callsMade.size(); ++at) {
            if (callsMade[at].text.starts_with("WriteFile")) {
                write = at;
            }
        }
        if (write == callsMade.size()) {
            return {};
        }
        const HANDLE written = callsMade[write].handle;
        std::size_t open = 0;
        for (std::size_t at = 0; at < write; ++at) {
            if (callsMade[at].handle == written && callsMade[at].text.starts_with("CreateFileW")) {
                open = at;
            }
        }
        std::vector<std::string> calls;
        for (std::size_t at = open; at < callsMade.size(); ++at) {
            if (callsMade[at].handle == written) {
                calls.push_back(callsMade[at].text);
            }
        }
        return calls;
    }
};

// The write reaches the disk before the handle is closed, so that a jump that is reported is
// there: the write, then the flush, then the close, on the one handle that read the record back.
TEST_F(WindowsRecordWriteTest, WriteIsFlushedBeforeTheClose) {
    struct WriteCase {
        std::size_t fileSize;
        const char* write;
    };
    const WriteCase cases[] = {
        {300, "WriteFile 2 bytes at 28"}, // a whole record: only the code
        {10, "WriteFile 256 bytes at 0"}, // a short file: the whole record
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.fileSize);
        fs::create_directories(dir() / "NODE1" / "NWORK");
        std::ofstream(dir() / "NODE1" / "NWORK" / "DOORS.TMP", std::ios::binary)
            << std::string(c.fileSize, '\x04');
        callsMade.clear();
        recordCalls();
        DoorStateJump jump("NODE1\\NWORK\\DOORS.TMP");
        jump.readDoorStateRecord();
        jump.writeDoorStateRecord(5);
        fileCalls() = FileCalls{};

        const std::vector<std::string> expected = {"CreateFileW to read and write", "ReadFile",
                                                   c.write, "FlushFileBuffers", "CloseHandle"};
        EXPECT_EQ(callsOnTheWrittenHandle(), expected);
    }
}

} // namespace
} // namespace tarnwick::doorstate
