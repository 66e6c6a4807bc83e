// The door-state record on real files: round trips, byte order, failures and their numbers,
// other processes' locks, and (as root) full, read-only and inode-less disks.
#include "doorstate/door_state_record.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/step_locations.hpp"
#include "common/text.hpp"
#include "support/lock_holder.hpp"
#include "support/raises_error.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::doorstate {
namespace {

using tarnwick::testing::LockHolder;
using tarnwick::testing::raisesErrorAt;
using tarnwick::testing::readFileBytes;
namespace fs = std::filesystem;

// Has to name the same file as recordFile(): the program resolves this DOS form from the working
// directory, the tests open the host form below dir().
constexpr const char* doorStatePath = "NODE1\\NWORK\\DOORS.TMP";

/// Bytes that differ from their neighbours and are never zero, so that a shifted, dropped or
/// zeroed byte shows.
std::string patternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The values run from 1 to 255 and repeat after 255 bytes. Offsets 28 and 29, where the
        // code lies, hold 197 and 204, so an untouched pattern reads as code 0xCCC5, or -13115.
        bytes[i] = static_cast<char>(1 + (i * 7) % 255);
    }
    return bytes;
}

std::string bytesOf(const DoorStateRecord& record) {
    return {record.bytes.begin(), record.bytes.end()};
}

DoorStateRecord recordOf(std::string_view bytes) {
    DoorStateRecord record;
    // Input longer than a record is cut. The callers here pass at least recordSize bytes, so no
    // byte of the result is left to the record's initial value.
    std::copy_n(bytes.begin(), std::min(bytes.size(), recordSize), record.bytes.begin());
    return record;
}

// The count includes the descriptor that the directory iterator itself holds open, so it is of use
// only when compared with another count taken the same way.
std::size_t openDescriptorCount() {
    const auto entries = fs::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(fs::begin(entries), fs::end(entries)));
}

/// Every entry below root with its type and, for a regular file, its mode and bytes; links are
/// not followed and nothing but a regular file is opened.
std::string treeListing(const fs::path& root) {
    std::vector<std::string> lines;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // The entry's own status is taken, not that of a link's target, so a dangling link can be
        // listed. A FIFO falls to the last branch unopened, because opening one could block.
        const fs::file_status status = entry.symlink_status();
        std::string line = entry.path().lexically_relative(root).string();
        if (fs::is_symlink(status)) {
            line += " -> " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_regular_file(status)) {
            line += " file " + std::to_string(static_cast<int>(status.permissions())) + " " +
                    readFileBytes(entry.path());
        } else if (fs::is_directory(status)) {
            line += " directory";
        } else {
            line += " other";
        }
        lines.push_back(line);
    }
    // Directory order is unspecified; sorting makes two listings of the same tree compare equal.
    std::sort(lines.begin(), lines.end());
    std::string listing;
    for (const std::string& line : lines) {
        listing += line + "\n";
    }
    return listing;
}

/// Sets the umask for a scope.
class UmaskScope {
public:
    // The umask can be read only by setting it, so the one call both applies the new mask and
    // yields the one to restore. It applies to the whole process.
    explicit UmaskScope(mode_t mask) : previous(umask(mask)) {}
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;
    ~UmaskScope() { umask(previous); }

private:
    mode_t previous;
};

/// Limits the size of files this process writes for a scope; a write past it comes back short.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Lowering the soft limit alone lets the destructor raise it again without privileges; a
        // lowered hard limit could not be raised by an ordinary user.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
        // By default SIGXFSZ ends the process. With the signal ignored, a write that starts at the
        // limit fails with EFBIG instead, and one that crosses it comes back short.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        // The limit covers every regular file the process writes, so it is lifted before the
        // signal gets its old, possibly fatal, handling back.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

class DoorStateRecordTest : public tarnwick::testing::TempDirTest {
protected:
    fs::path recordFile() const { return dir() / "NODE1/NWORK/DOORS.TMP"; }
    void checkHostChangesAreSeenByTheWrite(const fs::path& base, const std::string& dosBase);
};

TEST_F(DoorStateRecordTest, MissingRecordIsCreatedEmptyByTheReadAndFilledByTheWrite) {
    makeDir("NODE1/NWORK");
    DoorStateJump jump(doorStatePath);
    {
        // A fixed umask makes the permissions checked below independent of the environment: 0666
        // less 022 is 0644.
        const UmaskScope mask(022);
        jump.readDoorStateRecord();
    }
    EXPECT_EQ(bytesOf(jump.doorState()), std::string(recordSize, '\0'));
    EXPECT_EQ(menuCode(jump.doorState()), 0);
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(recordFile())));
    // The read creates the file but stores nothing in it; the zeros in doorState() exist in memory
    // alone until the write.
    EXPECT_EQ(fs::file_size(recordFile()), 0U);
    EXPECT_EQ(fs::status(recordFile()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);

    // The return value is the code that was overwritten, here 0 from the empty file. The write
    // then extends the file to a whole record.
    EXPECT_EQ(jump.writeDoorStateRecord(5), 0);
    std::string expected(recordSize, '\0');
    // The code's low byte is at offset 28 and its high byte at 29, which stays zero for 5.
    expected[28] = '\x05';
    EXPECT_EQ(readFileBytes(recordFile()), expected);
}

TEST_F(DoorStateRecordTest, OnlyTheCodeChangesWhateverTheFileLength) {
    // The sizes sit on the edges: 28 ends just before the code, 29 holds its low byte alone, 255
    // and 256 surround the record's end, and 1000 has a long tail.
    for (const std::size_t size : {0U, 10U, 28U, 29U, 255U, 256U, 1000U}) {
        SCOPED_TRACE(size);
        const std::string before = patternBytes(size);
        writeFile("NODE1/NWORK/DOORS.TMP", before);

        DoorStateJump jump(doorStatePath);
        jump.readDoorStateRecord();
        // Bytes the file lacks read as zero. At size 29 the low byte is 197 and the high byte is
        // padding, so the write below reports 197 as overwritten.
        std::string expected = before.substr(0, std::min(size, recordSize));
        expected.resize(recordSize, '\0');
        EXPECT_EQ(bytesOf(jump.doorState()), expected);
        EXPECT_EQ(readFileBytes(recordFile()), before);

        EXPECT_EQ(jump.writeDoorStateRecord(4), menuCode(recordOf(expected)));
        expected[28] = '\x04';
        expected[29] = '\0';
        // Whatever lies past the record has to survive: a file of 1000 bytes keeps its last 744.
        // For a file no longer than a record the tail is empty.
        EXPECT_EQ(readFileBytes(recordFile()),
                  expected + before.substr(std::min(size, recordSize)));
    }
}

TEST_F(DoorStateRecordTest, CodeIsSignedLeastSignificantByteFirst) {
    struct CodeCase {
        std::uint8_t low;
        std::uint8_t high;
        std::int16_t code;
    };
    // Bytes 00 05 make 5 * 256 = 1280, which a swapped order would read as 5. 00 80 and FF 7F are
    // the two ends of the signed range.
    const CodeCase cases[] = {
        {0x05, 0x00, 5}, {0x00, 0x05, 1280},   {0xFF, 0xFF, -1},
        {0x04, 0x00, 4}, {0x00, 0x80, -32768}, {0xFF, 0x7F, 32767},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        std::string before = patternBytes(300);
        before[28] = static_cast<char>(c.low);
        before[29] = static_cast<char>(c.high);
        writeFile("NODE1/NWORK/DOORS.TMP", before);
        DoorStateJump jump(doorStatePath);
        jump.readDoorStateRecord();
        EXPECT_EQ(menuCode(jump.doorState()), c.code);

        // The second half checks the other direction from a fresh pattern: the same code is
        // written, and its two bytes have to be the sole difference in the file.
        std::string stored = patternBytes(300);
        writeFile("NODE1/NWORK/DOORS.TMP", stored);
        DoorStateJump other(doorStatePath);
        other.readDoorStateRecord();
        EXPECT_EQ(other.writeDoorStateRecord(c.code), menuCode(recordOf(stored)));
        stored[28] = static_cast<char>(c.low);
        stored[29] = static_cast<char>(c.high);
        EXPECT_EQ(readFileBytes(recordFile()), stored);
    }
}

TEST_F(DoorStateRecordTest, RecordIsWrittenEvenWhenTheCodeIsUnchanged) {
    writeFile("NODE1/NWORK/DOORS.TMP", patternBytes(10));
    DoorStateJump jump(doorStatePath);
    jump.readDoorStateRecord();
    // Offsets 28 and 29 lie past the ten bytes and already read as 0. Writing 0 still has to
    // extend the file to a whole record, so an equal code is no reason to skip the write.
    EXPECT_EQ(jump.writeDoorStateRecord(0), 0);
    std::string expected = patternBytes(10);
    expected.resize(recordSize, '\0');
    EXPECT_EQ(readFileBytes(recordFile()), expected);
}

TEST_F(DoorStateRecordTest, HostNamesInAnyCaseAreFoundAndKept) {
    writeFile("node1/nwork/doors.tmp", patternBytes(256));
    DoorStateJump jump(doorStatePath);
    jump.readDoorStateRecord();
    EXPECT_EQ(bytesOf(jump.doorState()), patternBytes(256));
    jump.writeDoorStateRecord(7);
    EXPECT_EQ(menuCode(jump.doorState()), 7);
    EXPECT_EQ(readFileBytes(dir() / "node1/nwork/doors.tmp"), bytesOf(jump.doorState()));
    // A second directory or file in the path's own spelling would leave the host's file stale, so
    // neither may appear.
    EXPECT_FALSE(fs::exists(dir() / "NODE1"));
    EXPECT_FALSE(fs::exists(dir() / "node1/nwork/DOORS.TMP"));

    // A missing record gets the name as the path spells it, in the directory as the host does.
    makeDir("Node2/nWork");
    DoorStateJump(R"(NODE2\NWORK\DOORS.TMP)").readDoorStateRecord();
    EXPECT_TRUE(fs::is_regular_file(dir() / "Node2/nWork/DOORS.TMP"));
}

TEST_F(DoorStateRecordTest, LinkToARegularFileIsFollowed) {
    writeFile("real.dat", patternBytes(300));
    makeDir("NODE1/NWORK");
    // A relative link target is resolved from the link's own directory, so two steps up from
    // NODE1/NWORK lead to the test directory.
    fs::create_symlink("../../real.dat", recordFile());
    DoorStateJump jump(doorStatePath);
    jump.readDoorStateRecord();
    EXPECT_EQ(bytesOf(jump.doorState()), patternBytes(256));
    jump.writeDoorStateRecord(3);
    EXPECT_EQ(readFileBytes(dir() / "real.dat"),
              bytesOf(jump.doorState()) + patternBytes(300).substr(256));
    // The link has to remain a link: replacing the record by renaming a new file over it would cut
    // the connection to real.dat.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(recordFile())));
}

TEST_F(DoorStateRecordTest, FailuresRaiseTheirNumberChangeNothingAndCloseTheFile) {
    using SetUp = std::function<void(const fs::path&)>; // given the node's directory
    const auto nwork = [](const fs::path& node) { return node / "NWORK"; };
    const auto recordPath = [](const fs::path& node) { return node / "NWORK" / "DOORS.TMP"; };
    const SetUp nodeOnly = [](const fs::path& node) { fs::create_directories(node); };
    const SetUp nworkIsAFile = [&](const fs::path& node) {
        // writeFile is given a path relative to the test directory here, while the set-ups receive
        // an absolute one.
        writeFile(nwork(node).lexically_relative(dir()), "x");
    };
    const SetUp recordIsADirectory = [&](const fs::path& node) {
        fs::create_directories(recordPath(node));
    };
    const SetUp recordIsAFifo = [&](const fs::path& node) {
        fs::create_directories(nwork(node));
        // The assertion leaves this lambda alone, so the test goes on with the case after a
        // failure. An ordinary read-only open of a FIFO waits for a writer, so a program that
        // opened it that way would hang here.
        ASSERT_EQ(mkfifo(recordPath(node).c_str(), 0666), 0);
    };
    const SetUp recordIsADanglingLink = [&](const fs::path& node) {
        fs::create_directories(nwork(node));
        // Creating the record through this link would make missing.dat appear, which the tree
        // listing would show.
        fs::create_symlink("missing.dat", recordPath(node));
    };
    const SetUp record = [&](const fs::path& node) {
        writeFile(recordPath(node).lexically_relative(dir()), patternBytes(300));
    };
    const auto recordWith = [&](fs::perms permissions) {
        // The permissions are copied because the returned function runs after this call has ended;
        // the other lambdas are locals of the test and outlive the table.
        return SetUp([&, permissions](const fs::path& node) {
            record(node);
            fs::permissions(recordPath(node), permissions);
        });
    };
    // Both directories match NWORK when case is ignored and neither matches exactly, so the path
    // has no single answer.
    const SetUp caseOnlyTwins = [](const fs::path& node) {
        fs::create_directories(node / "Nwork");
        fs::create_directories(node / "nWork");
    };
    // Root may open any file, yet a file without write bits stays read-only to the program.
    const int unreadableReadError = geteuid() == 0 ? 0 : 75;

    struct FailureCase {
        const char* node; // directory below the test directory
        SetUp setUp;
        std::string dosPath; // empty: the node upper-cased + \NWORK\DOORS.TMP
        int readError;       // 0: the read succeeds
        int writeError;
        bool atOpen; // raised by the open, else by the path's resolution
    };
    // Cases that fail while the path is resolved come with atOpen false; those where something is
    // found under the name but cannot be opened as needed have it true. The read-only file can be
    // read and fails at the write alone.
    const FailureCase cases[] = {
        {"nonwork", nodeOnly, "", 76, 76, false},
        {"nwork_file", nworkIsAFile, "", 76, 76, false},
        {"directory", recordIsADirectory, "", 75, 75, true},
        {"fifo", recordIsAFifo, "", 75, 75, true},
        {"dangling", recordIsADanglingLink, "", 75, 75, true},
        {"readonly", recordWith(fs::perms(0444)), "", 0, 75, true},
        {"nopermission", recordWith(fs::perms::none), "", unreadableReadError, 75, true},
        {"twins", caseOnlyTwins, "", 64, 64, false},
        {"badname", record, "BADNAME\\NW|ORK\\DOORS.TMP", 64, 64, false},
        {"otherdrive", record, "D:OTHERDRIVE\\NWORK\\DOORS.TMP", 68, 68, false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.node);
        const fs::path node = dir() / c.node;
        c.setUp(node);
        const std::string path =
            c.dosPath.empty() ? upperCase(c.node) + "\\NWORK\\DOORS.TMP" : c.dosPath;
        // The nodes of earlier cases stay in place, so the listing also shows damage done outside
        // the current one.
        const std::string before = treeListing(dir());
        const std::size_t descriptors = openDescriptorCount();

        DoorStateJump jump(path);
        if (c.readError == 0) {
            EXPECT_NO_THROW(jump.readDoorStateRecord());
        } else {
            EXPECT_TRUE(raisesErrorAt(c.readError,
                                      c.atOpen ? locations::readOpen : locations::readResolvePath,
                                      [&] { jump.readDoorStateRecord(); }));
        }
        // The same jump goes on to write after a failed read, and the write has to raise its own
        // error at its own location.
        EXPECT_TRUE(raisesErrorAt(c.writeError,
                                  c.atOpen ? locations::writeOpen : locations::writeResolvePath,
                                  [&] { jump.writeDoorStateRecord(4); }));

        EXPECT_EQ(openDescriptorCount(), descriptors);
        EXPECT_EQ(treeListing(dir()), before);
    }
}

TEST_F(DoorStateRecordTest, OtherProcessesLocksAreHonoured) {
    const std::string before = patternBytes(300);
    writeFile("NODE1/NWORK/DOORS.TMP", before);
    DoorStateJump jump(doorStatePath);
    const std::size_t descriptors = openDescriptorCount();
    {
        // The lock is held by another process because POSIX record locks do not conflict within
        // one process. A write lock excludes readers and writers alike.
        const LockHolder writer(recordFile(), F_WRLCK);
        ASSERT_TRUE(writer.locked);
        EXPECT_TRUE(
            raisesErrorAt(70, locations::readLockCheck, [&] { jump.readDoorStateRecord(); }));
        EXPECT_TRUE(
            raisesErrorAt(70, locations::writeLockCheck, [&] { jump.writeDoorStateRecord(6); }));
        EXPECT_EQ(readFileBytes(recordFile()), before);
        EXPECT_EQ(openDescriptorCount(), descriptors + 1); // the pipe to the lock holder
    }
    {
        // A read lock is shared: the read gets through, and the write, which needs the file to
        // itself, is refused.
        const LockHolder reader(recordFile(), F_RDLCK);
        ASSERT_TRUE(reader.locked);
        EXPECT_NO_THROW(jump.readDoorStateRecord());
        EXPECT_TRUE(
            raisesErrorAt(70, locations::writeLockCheck, [&] { jump.writeDoorStateRecord(6); }));
        EXPECT_EQ(readFileBytes(recordFile()), before);
    }
    // Once the lock is gone the write goes through.
    EXPECT_EQ(jump.writeDoorStateRecord(6), menuCode(recordOf(before)));
    std::string after = before;
    after[28] = '\x06';
    after[29] = '\0';
    EXPECT_EQ(readFileBytes(recordFile()), after);
}

// A write that comes back short (a file-size limit) puts back what it wrote and cuts what it
// added, so that "Disk full" leaves the file as it was: never a code no jump wrote, never a
// short file's bytes overwritten, never a missing file left holding the new code.
TEST_F(DoorStateRecordTest, ShortWriteIsUndoneBeforeDiskFull) {
    struct LimitCase {
        const char* label;
        std::optional<std::string> file; // nullopt: missing, created empty by the read
        rlim_t limit;
        bool jumps; // else "Disk full" and the file as it was
    };
    // The code takes offsets 28 and 29, so limit 29 lets in one half of it and limit 30 both. That
    // limit 30 is enough for 300 bytes shows that a whole record has just its code rewritten. A
    // missing or short file needs all 256 bytes, so limit 100 is still too low.
    const LimitCase cases[] = {
        {"whole record, limit inside the code", patternBytes(300), 29, false},
        {"whole record, limit past the code", patternBytes(300), 30, true},
        {"missing file, limit 29", std::nullopt, 29, false},
        {"missing file, limit 100", std::nullopt, 100, false},
        {"short file, limit past its end", patternBytes(10), 100, false},
        {"short file, limit before its end", patternBytes(50), 29, false},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir() / "NODE1");
        makeDir("NODE1/NWORK");
        if (c.file) {
            writeFile("NODE1/NWORK/DOORS.TMP", *c.file);
        }
        DoorStateJump jump(doorStatePath);
        jump.readDoorStateRecord();
        // Read after the jump's own read, so a missing file is already there as an empty one, and
        // empty is what it has to be again after the failure.
        const std::string before = readFileBytes(recordFile());
        const std::size_t descriptors = openDescriptorCount();
        {
            // The limit surrounds the write alone; around the set-up it would cut the test's own
            // files short.
            const FileSizeLimit limit(c.limit);
            if (c.jumps) {
                EXPECT_NO_THROW(jump.writeDoorStateRecord(5));
            } else {
                EXPECT_TRUE(raisesErrorAt(61, locations::writeRecord,
                                          [&] { jump.writeDoorStateRecord(5); }));
            }
        }
        EXPECT_EQ(openDescriptorCount(), descriptors);
        std::string expected = before;
        if (c.jumps) {
            expected[28] = '\x05';
            expected[29] = '\0';
        }
        EXPECT_EQ(readFileBytes(recordFile()), expected);
    }
}

/// Each change a host makes to the record's file between a jump's read and its write, and what
/// the write then leaves in the file and reports as overwritten. Run below base, a directory of
/// the working directory named dosBase in DOS form.
void DoorStateRecordTest::checkHostChangesAreSeenByTheWrite(const fs::path& base,
                                                            const std::string& dosBase) {
    const fs::path file = base / "NODE1/NWORK/DOORS.TMP";
    const std::string path = dosBase + "\\NODE1\\NWORK\\DOORS.TMP";
    // Builds what the file should hold after a write: padded with zeros to a whole record if
    // shorter, its tail kept if longer, and the code in place. From an empty string it makes 256
    // bytes, zero but for the code.
    const auto withCode = [](std::string bytes, std::uint8_t code) {
        bytes.resize(std::max(bytes.size(), recordSize), '\0');
        bytes[28] = static_cast<char>(code);
        bytes[29] = '\0';
        return bytes;
    };
    const std::string whole = withCode(patternBytes(300), 4);
    std::string edited = whole;
    // The pattern holds 191 at this offset and 22 at offset 3 of the short file, so 0x55 is a real
    // change in both.
    edited[100] = '\x55';
    const std::string shortFile = patternBytes(10);
    std::string shortEdited = shortFile;
    shortEdited[3] = '\x55';
    const std::string hostRecord = withCode(std::string(256, 'h'), 6);
    const auto put = [&](const std::string& bytes) {
        ASSERT_TRUE(tarnwick::testing::overwriteInPlace(file, bytes));
    };
    struct HostChange {
        const char* label;
        std::string before;
        std::function<void()> change;
        std::string after;     // the file once the jump to code 5 is made
        std::int16_t reported; // the code the write overwrote
    };
    // A write that stored the record read earlier would fail these cases. After the cut to ten
    // bytes, offsets 10 to 255 must be zeros and not the old pattern, and the code reported is 0
    // and not the 4 that was read.
    const HostChange changes[] = {
        {"the code set", whole, [&] { put(withCode(whole, 6)); }, withCode(whole, 5), 6},
        {"another byte edited", whole, [&] { put(edited); }, withCode(edited, 5), 4},
        {"cut short", whole, [&] { fs::resize_file(file, 10); }, withCode(whole.substr(0, 10), 5),
         0},
        {"re-created empty", whole,
         [&] {
             fs::remove(file);
             writeFile(file, "");
         },
         withCode("", 5), 0},
        {"replaced by another record", whole,
         [&] {
             // The new record is written beside the old one and renamed over it, so the name leads
             // to a different file than the one that was read.
             writeFile(base / "NODE1/NWORK/NEW.TMP", hostRecord);
             fs::rename(base / "NODE1/NWORK/NEW.TMP", file);
         },
         withCode(hostRecord, 5), 6},
        {"a short file completed", shortFile, [&] { put(hostRecord); }, withCode(hostRecord, 5), 6},
        {"a short file edited", shortFile, [&] { put(shortEdited); }, withCode(shortEdited, 5), 0},
    };
    for (const HostChange& c : changes) {
        SCOPED_TRACE(c.label);
        fs::remove_all(base / "NODE1");
        writeFile(file, c.before);
        DoorStateJump jump(path);
        jump.readDoorStateRecord();
        // The change has to fall between the read and the write; the jump gets no other sign of
        // it.
        c.change();
        EXPECT_EQ(jump.writeDoorStateRecord(5), c.reported);
        EXPECT_EQ(readFileBytes(file), c.after);
        // The record in memory has to follow the file as well, not keep the bytes of the first
        // read.
        EXPECT_EQ(bytesOf(jump.doorState()), c.after.substr(0, recordSize));
    }
}

TEST_F(DoorStateRecordTest, WriteReadsWhatItOverwrites) {
    makeDir("base");
    checkHostChangesAreSeenByTheWrite(dir() / "base", "BASE");
}

/// A fresh tmpfs of its own below the test directory, unmounted however the test ends.
class MountedDiskTest : public DoorStateRecordTest {
protected:
    void SetUp() override {
        DoorStateRecordTest::SetUp();
        if (geteuid() != 0) {
            // A skip here passes over the test's body, but TearDown still runs; that is why it
            // asks whether anything was mounted.
            GTEST_SKIP() << "needs root";
        }
        mountPoint = makeDir("disk");
    }

    void TearDown() override {
        // A descriptor left open keeps the disk busy and makes the plain unmount fail. The
        // detaching one takes it out of the tree at once, before the base class tears down the
        // directory.
        if (mounted && umount2(mountPoint.c_str(), 0) != 0) {
            umount2(mountPoint.c_str(), MNT_DETACH);
        }
        DoorStateRecordTest::TearDown();
    }

    /// Mounts the tmpfs with these options; false when the host allows no mount here.
    bool mountDisk(const char* options) {
        if (mount("tarnwick-test", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) !=
            0) {
            // Root inside a container may still lack the right to mount, which gives EPERM and
            // lets the test be skipped. Any other error is recorded as a failure. errno is copied
            // first, since later calls may change it.
            const int error = errno;
            if (error != EPERM) {
                ADD_FAILURE() << "mount failed: " << std::strerror(error);
            }
            return false;
        }
        mounted = true;
        return true;
    }

    /// Mounts an ext4 file system whose inodes are too small for fine timestamps: its clock has
    /// a tick of one second. False when it cannot be made here.
    bool mountCoarseClockExt4() {
        const fs::path image = dir() / "ext4.img";
        // The commands are chained, so a failure of any of them gives a non-zero status and false.
        // The single quotes keep spaces in the paths together but would not survive a quote inside
        // one.
        const std::string make =
            "truncate -s 8M '" + image.string() + "' && mkfs.ext4 -q -I 128 '" + image.string() +
            "' 2>/dev/null && mount -o loop '" + image.string() + "' '" + mountPoint.string() + "'";
        if (std::system(make.c_str()) != 0) {
            return false;
        }
        mounted = true;
        return true;
    }

    // Files a test needs on the disk have to be made before this call. The assertion returns from
    // this function alone.
    void remountReadOnly() {
        ASSERT_EQ(mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    }

    fs::path mountPoint;
    bool mounted = false;
    static constexpr const char* diskRecordPath = R"(DISK\NODE1\NWORK\DOORS.TMP)";
};

TEST_F(MountedDiskTest, FullDiskFailsTheWriteWithDiskFull) {
    if (!mountDisk("size=64k")) {
        GTEST_SKIP() << "mounting is not allowed here";
    }
    // A new, empty record needs a page of its own, and the filler takes every page.
    writeFile("disk/NODE1/NWORK/DOORS.TMP", "");
    const int filler = open((mountPoint / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(filler, 0);
    const std::string chunk(4096, 'f');
    // Writes until one fails; errno is checked before close(), which could overwrite it.
    while (write(filler, chunk.data(), chunk.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(filler);

    DoorStateJump jump(diskRecordPath);
    jump.readDoorStateRecord();
    EXPECT_TRUE(raisesErrorAt(61, locations::writeRecord, [&] { jump.writeDoorStateRecord(5); }));
    // No part of the record may stay behind: the file is as empty as before the attempt.
    EXPECT_EQ(fs::file_size(mountPoint / "NODE1/NWORK/DOORS.TMP"), 0U);
}

TEST_F(MountedDiskTest, ReadOnlyDiskRefusesTheWriteAndTheCreation) {
    if (!mountDisk("size=1m")) {
        GTEST_SKIP() << "mounting is not allowed here";
    }
    writeFile("disk/NODE1/NWORK/DOORS.TMP", patternBytes(300));
    makeDir("disk/NODE2/NWORK");
    // Both directories have to exist by now: NODE1 holds a record to read, NODE2 lacks one, so
    // that the read has to try to create it.
    remountReadOnly();

    DoorStateJump jump(diskRecordPath);
    EXPECT_NO_THROW(jump.readDoorStateRecord());
    // A read-only disk gives 70, while a file without write bits on a writable disk gives 75 in
    // the failure table above.
    EXPECT_TRUE(raisesErrorAt(70, locations::writeOpen, [&] { jump.writeDoorStateRecord(5); }));
    EXPECT_EQ(readFileBytes(mountPoint / "NODE1/NWORK/DOORS.TMP"), patternBytes(300));
    EXPECT_TRUE(raisesErrorAt(70, locations::readCreate, [&] {
        DoorStateJump(R"(DISK\NODE2\NWORK\DOORS.TMP)").readDoorStateRecord();
    }));
    EXPECT_TRUE(fs::is_empty(mountPoint / "NODE2/NWORK"));
}

TEST_F(MountedDiskTest, NoFreeInodeIsTooManyFiles) {
    if (!mountDisk("size=1m,nr_inodes=8")) {
        GTEST_SKIP() << "mounting is not allowed here";
    }
    // The directories are made while inodes are left; afterwards the loop uses up the rest, and
    // the lack of them ends it. The empty files take no data pages, so space is not what runs out.
    makeDir("disk/NODE1/NWORK");
    for (int i = 0;; ++i) {
        const int created =
            open((mountPoint / ("f" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT, 0644);
        if (created < 0) {
            ASSERT_EQ(errno, ENOSPC);
            break;
        }
        close(created);
    }
    // The system reports ENOSPC both for missing inodes and for a full disk. Where it happens
    // decides the number: 67 when creating the file, 61 when writing the record.
    EXPECT_TRUE(raisesErrorAt(67, locations::readCreate,
                              [&] { DoorStateJump(diskRecordPath).readDoorStateRecord(); }));
    EXPECT_TRUE(fs::is_empty(mountPoint / "NODE1/NWORK"));
}

// A status-based identity of the file would not see a change within one tick of the file
// system's clock; the write's own read sees every change whatever the clock.
TEST_F(MountedDiskTest, HostChangesAreSeenOnACoarseClock) {
    if (!mountCoarseClockExt4()) {
        GTEST_SKIP() << "no ext4 file system with one-second timestamps can be made here";
    }
    // The whole read, change and write sequence can fit within one tick of this clock, so the
    // timestamps may be the same before and after a change.
    checkHostChangesAreSeenByTheWrite(mountPoint, "DISK");
}

} // namespace
} // namespace tarnwick::doorstate
