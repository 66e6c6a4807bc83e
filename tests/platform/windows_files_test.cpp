// The Windows platform on real files in a fresh temporary directory: the lookup of a resolved
// path, drives and current directories, shared opens, creation, reads and writes at offset 0.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/directory.hpp"
#include "platform/file.hpp"
#include "support/temp_dir.hpp"
#include "support/windows_host.hpp"

namespace tarnwick::platform {
namespace {

namespace fs = std::filesystem;

using tarnwick::testing::readFileBytes;
using tarnwick::testing::runsUnderWine;

class WindowsFilesTest : public tarnwick::testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        root = dir();
    }
    /// The host path (code page 437, here ASCII) of a name below the test directory, on its drive.
    HostPath hostPath(const std::string& relative = "") const {
        HostPath path;
        path.text = root.string();
        path.rootLength = 2;
        if (!relative.empty()) {
            path.text += "\\" + relative;
        }
        return path;
    }
    /// The lookup of a path below the test directory.
    FileLookup lookUp(const std::string& relative) const {
        HostPath path = hostPath(relative);
        return lookUpFile(path);
    }
    fs::path root;
};

TEST_F(WindowsFilesTest, LookupFindsTheFileOrItsMissingDirectory) {
    writeFile("NODE1\\NWORK\\DOORS.TMP", "x");
    fs::create_directories(root / "EMPTY" / "NWORK");
    writeFile("FILE.TXT", "not a directory");
    struct LookupCase {
        const char* path;
        bool exists;
        Failure failure;
    };
    const LookupCase cases[] = {
        {"NODE1\\NWORK\\DOORS.TMP", true, Failure::None},
        {"node1\\nwork\\doors.tmp", true, Failure::None}, // the file system ignores case
        {"EMPTY\\NWORK\\DOORS.TMP", false, Failure::None},
        {"MISSING\\NWORK\\DOORS.TMP", false, Failure::PathNotFound},
        {"NODE1\\MISSING\\DOORS.TMP", false, Failure::PathNotFound},
        {"FILE.TXT\\NWORK\\DOORS.TMP", false, Failure::PathNotFound},
        // Taken as they are: Windows would drop a blank or a dot at the end and find the file.
        {"NODE1 \\NWORK\\DOORS.TMP", false, Failure::PathNotFound},
        {"NODE1\\NWORK\\DOORS.TMP ", false, Failure::None},
        {"NODE1\\NWORK\\DOORS.TMP.", false, Failure::None},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.path);
        const FileLookup found = lookUp(c.path);
        EXPECT_EQ(found.exists, c.exists);
        EXPECT_EQ(found.failure, c.failure);
    }
}

TEST_F(WindowsFilesTest, DeviceNameAsADirectoryIsNoPathEvenWhenTheHostHasOne) {
    for (const char* device : {"NUL", "con", "COM1.TXT", "LPT9", "Aux .Log", "CONOUT$"}) {
        SCOPED_TRACE(device);
        // Made through the literal form, which takes the name as it is.
        const std::wstring literal = L"\\\\?\\" + (root / device).wstring();
        ::CreateDirectoryW(literal.c_str(), nullptr);
        const FileLookup found = lookUp(std::string(device) + "\\DOORS.TMP");
        EXPECT_FALSE(found.exists);
        EXPECT_EQ(found.failure, Failure::PathNotFound);
        ::RemoveDirectoryW(literal.c_str());
    }
    // A name that only begins like a device is a name.
    fs::create_directories(root / "COM10");
    fs::create_directories(root / "NULL");
    EXPECT_EQ(lookUp("COM10\\DOORS.TMP").failure, Failure::None);
    EXPECT_EQ(lookUp("NULL\\DOORS.TMP").failure, Failure::None);
}

TEST_F(WindowsFilesTest, EachDriveHasItsOwnCurrentDirectory) {
    fs::current_path(root);
    const std::string here = hostPath().text;
    const char drive = here[0];
    EXPECT_EQ(currentDirectory().path(), here);
    EXPECT_EQ(checkDrive(drive), Failure::None);
    const HostDirectory current = driveCurrentDirectory(drive);
    EXPECT_EQ(current.failure, Failure::None);
    // As the system spells it, which may end in a separator (wine's does).
    EXPECT_TRUE(current.path() == here || current.path() == here + "\\") << current.path();
    EXPECT_EQ(current.nativePath(), std::u16string(current.path().begin(), current.path().end()));
    const HostDirectory rootOfDrive = driveRoot(drive);
    EXPECT_EQ(rootOfDrive.path(), std::string(1, drive) + ":");

    // A letter with no drive behind it.
    const DWORD drives = ::GetLogicalDrives();
    char unused = 0;
    for (char letter = 'Y'; letter >= 'D'; --letter) {
        if ((drives & (1U << static_cast<unsigned>(letter - 'A'))) == 0) {
            unused = letter;
            break;
        }
    }
    ASSERT_NE(unused, 0) << "every drive letter is in use";
    EXPECT_EQ(checkDrive(unused), Failure::NoDrive);
    EXPECT_EQ(driveRoot(unused).failure, Failure::NoDrive);
    EXPECT_EQ(driveCurrentDirectory(unused).failure, Failure::NoDrive);
}

// A path made from a directory the system gave carries that directory's own spelling: a name
// that code page 437 cannot spell is '?' in its bytes, yet the path names the directory's file
// whatever directories were asked for since.
TEST_F(WindowsFilesTest, PathFromADirectoryNamesItsFileWhateverWasAskedSince) {
    const fs::path named = root / L"\u65E5\u672C";
    fs::create_directories(named);
    std::ofstream(named / "DOORS.TMP", std::ios::binary) << "x";
    const char drive = hostPath().text[0];
    fs::current_path(named);
    const HostDirectory current = currentDirectory();
    ASSERT_EQ(current.failure, Failure::None);
    EXPECT_EQ(current.path(), hostPath("??").text);

    fs::current_path(root);
    for (const HostDirectory& since :
         {driveRoot(drive), currentDirectory(), driveCurrentDirectory(drive)}) {
        EXPECT_EQ(since.failure, Failure::None);
    }
    HostPath path = hostPath("??\\DOORS.TMP");
    path.givenDirectoryLength = current.length;
    path.givenDirectoryNative = current.nativePath();
    const FileLookup found = lookUpFile(path);
    EXPECT_EQ(found.failure, Failure::None);
    EXPECT_TRUE(found.exists);
    EXPECT_EQ(fileStatus(path).kind, FileKind::Regular);
    EXPECT_EQ(openFile(path, Access::ReadOnly).failure, Failure::None);
    EXPECT_EQ(createFile(path), Failure::Exists);
    HostPath beside = hostPath("??\\NEW.TMP");
    beside.givenDirectoryLength = current.length;
    beside.givenDirectoryNative = current.nativePath();
    EXPECT_EQ(createFile(beside), Failure::None);
    EXPECT_TRUE(fs::exists(named / "NEW.TMP"));
}

TEST_F(WindowsFilesTest, RecordIsReadAndRewrittenInPlaceAtOffsetZero) {
    std::string bytes(300, 'a');
    writeFile("DOORS.TMP", bytes);
    const HostPath path = hostPath("DOORS.TMP");
    {
        OpenResult opened = openFile(path, Access::ReadOnly);
        ASSERT_EQ(opened.failure, Failure::None);
        EXPECT_EQ(opened.file.status().kind, FileKind::Regular);
        std::array<std::uint8_t, 256> record{};
        const IoResult read = opened.file.readAt(record, 0);
        EXPECT_EQ(read.failure, Failure::None);
        EXPECT_EQ(read.count, 256U);
        EXPECT_EQ(opened.file.close(), Failure::None);
    }
    {
        OpenResult opened = openFile(path, Access::ReadWrite);
        ASSERT_EQ(opened.failure, Failure::None);
        const std::array<std::uint8_t, 256> record{};
        const IoResult written = opened.file.writeAt(record, 0);
        EXPECT_EQ(written.failure, Failure::None);
        EXPECT_EQ(written.count, 256U);
        EXPECT_EQ(opened.file.syncData(), Failure::None);
    }
    bytes.replace(0, 256, std::string(256, '\0'));
    EXPECT_EQ(readFileBytes(root / "DOORS.TMP"), bytes); // never truncated

    // A short file reads short, and a read at its end reads nothing.
    writeFile("SHORT.TMP", "xyz");
    const HostPath shortPath = hostPath("SHORT.TMP");
    OpenResult opened = openFile(shortPath, Access::ReadOnly);
    ASSERT_EQ(opened.failure, Failure::None);
    std::array<std::uint8_t, 256> record{};
    EXPECT_EQ(opened.file.readAt(record, 0).count, 3U);
    const IoResult atEnd = opened.file.readAt(record, 3);
    EXPECT_EQ(atEnd.count, 0U);
    EXPECT_EQ(atEnd.failure, Failure::None);
}

TEST_F(WindowsFilesTest, MissingFileIsCreatedOnceEmptyAndWritable) {
    const HostPath path = hostPath("DOORS.TMP");
    EXPECT_EQ(openFile(path, Access::ReadOnly).failure, Failure::NotFound);
    EXPECT_EQ(fileStatus(path).failure, Failure::NotFound);
    EXPECT_EQ(createFile(path), Failure::None);
    EXPECT_EQ(createFile(path), Failure::Exists);
    const FileStatus created = fileStatus(path);
    EXPECT_EQ(created.kind, FileKind::Regular);
    EXPECT_FALSE(created.readOnly);
    EXPECT_EQ(fs::file_size(root / "DOORS.TMP"), 0U);
    const HostPath inMissing = hostPath("MISSING\\DOORS.TMP");
    EXPECT_EQ(createFile(inMissing), Failure::PathNotFound);
    EXPECT_EQ(openFile(inMissing, Access::ReadOnly).failure, Failure::PathNotFound);
}

TEST_F(WindowsFilesTest, OnlyAWritableDiskFileIsOpenedAsTheRecord) {
    fs::create_directories(root / "DIR.TMP");
    const HostPath directory = hostPath("DIR.TMP");
    EXPECT_EQ(fileStatus(directory).kind, FileKind::Directory);
    EXPECT_EQ(openFile(directory, Access::ReadOnly).failure, Failure::AccessRefused);

    HostPath deviceName; // no root: the device itself
    deviceName.text = "NUL";
    OpenResult device = openFile(deviceName, Access::ReadOnly);
    ASSERT_EQ(device.failure, Failure::None);
    EXPECT_EQ(device.file.status().kind, FileKind::Other);

    writeFile("RO\\DOORS.TMP", "x");
    fs::permissions(root / "RO" / "DOORS.TMP", fs::perms::owner_write, fs::perm_options::remove);
    const HostPath readOnly = hostPath("RO\\DOORS.TMP");
    EXPECT_TRUE(fileStatus(readOnly).readOnly);
    const OpenResult written = openFile(readOnly, Access::ReadWrite);
    if (runsUnderWine() && written.failure == Failure::None) {
        GTEST_SKIP() << "wine lets root write a read-only file";
    }
    EXPECT_EQ(written.failure, Failure::AccessRefused);
}

// The write's open reads what it overwrites, writes, and can cut the file back to the length it
// had when a write came back short.
TEST_F(WindowsFilesTest, WritesOpenReadsWritesAndCutsBack) {
    std::string bytes(300, 'r');
    writeFile("DOORS.TMP", bytes);
    const HostPath path = hostPath("DOORS.TMP");
    OpenResult opened = openFile(path, Access::ReadWrite);
    ASSERT_EQ(opened.failure, Failure::None);
    std::array<std::uint8_t, 256> record{};
    EXPECT_EQ(opened.file.readAt(record, 0).count, 256U);
    EXPECT_EQ(record[28], 'r');
    const std::array<std::uint8_t, 2> code{5, 0};
    ASSERT_EQ(opened.file.writeAt(code, 28).count, 2U);
    EXPECT_EQ(opened.file.cutTo(30), Failure::None);
    // The cut moved the file pointer, which no read or write takes its offset from.
    const std::array<std::uint8_t, 1> first{'x'};
    ASSERT_EQ(opened.file.writeAt(first, 0).count, 1U);
    EXPECT_EQ(opened.file.close(), Failure::None);
    bytes.resize(30);
    bytes[0] = 'x';
    bytes[28] = '\x05';
    bytes[29] = '\0';
    EXPECT_EQ(readFileBytes(root / "DOORS.TMP"), bytes);
}

TEST_F(WindowsFilesTest, FileHeldWithoutSharingIsASharingViolation) {
    writeFile("DOORS.TMP", std::string(256, 'a'));
    const std::wstring wide = (root / "DOORS.TMP").wstring();
    const HANDLE held =
        ::CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const HostPath path = hostPath("DOORS.TMP");
    EXPECT_EQ(openFile(path, Access::ReadOnly).failure, Failure::SharingViolation);
    EXPECT_EQ(openFile(path, Access::ReadWrite).failure, Failure::SharingViolation);
    ::CloseHandle(held);

    // A host that keeps the file open for reading and writing, sharing both, is no obstacle.
    const HANDLE shared =
        ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(shared, INVALID_HANDLE_VALUE);
    EXPECT_EQ(openFile(path, Access::ReadWrite).failure, Failure::None);
    ::CloseHandle(shared);
}

TEST_F(WindowsFilesTest, LockedBytesRefuseTheReadAndTheWrite) {
    if (runsUnderWine()) {
        GTEST_SKIP() << "wine's byte-range locks do not block ReadFile or WriteFile";
    }
    writeFile("DOORS.TMP", std::string(256, 'a'));
    const std::wstring wide = (root / "DOORS.TMP").wstring();
    const HANDLE holder =
        ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ASSERT_NE(::LockFile(holder, 0, 0, 256, 0), 0);
    const HostPath path = hostPath("DOORS.TMP");
    OpenResult reader = openFile(path, Access::ReadOnly);
    ASSERT_EQ(reader.failure, Failure::None);
    std::array<std::uint8_t, 256> record{};
    EXPECT_EQ(reader.file.readAt(record, 0).failure, Failure::SharingViolation);
    OpenResult writer = openFile(path, Access::ReadWrite);
    ASSERT_EQ(writer.failure, Failure::None);
    EXPECT_EQ(writer.file.writeAt(record, 0).failure, Failure::SharingViolation);
    ::UnlockFile(holder, 0, 0, 256, 0);
    ::CloseHandle(holder);
}

} // namespace
} // namespace tarnwick::platform
