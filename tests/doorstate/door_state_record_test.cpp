// The door-state record on real files: round trips, byte order, failures and their numbers,
// other processes' locks, and (as root) full, read-only and inode-less disks.
#include "doorstate/door_state_record.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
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
#include "support/temp_dir.hpp"

namespace tarnwick::doorstate {
namespace {

using tarnwick::testing::LockHolder;
using tarnwick::testing::readFileBytes;
namespace fs = std::filesystem;

/// Success when step raises the error with this number at this step's location.
::testing::AssertionResult raisesErrorAt(int number, StepLocation location,
                                         const std::function<void()>& step) {
    // Only ProgramError is caught. Any other exception leaves this function and fails the test by
    // itself.
    try {
        step();
    } catch (const ProgramError& error) {
        // The location is compared as well as the number, because the same number can come from
        // different steps: 70, for example, is expected from a lock check, from an open and from a
        // creation.
        if (static_cast<int>(error.number) == number &&
            error.location.segment == location.segment &&
            error.location.offset == location.offset) {
            return ::testing::AssertionSuccess();
        }
        // The base set by std::hex stays in force for later numbers, so it is switched back to
        // decimal before each error number that follows a location.
        return ::testing::AssertionFailure()
               << "raised " << static_cast<int>(error.number) << " at " << std::hex
               << error.location.segment << ":" << error.location.offset << ", expected "
               << std::dec << number << " at " << std::hex << location.segment << ":"
               << location.offset;
    }
    return ::testing::AssertionFailure() << "raised nothing, expected error " << number;
}

// Names the same file as recordFile(), spelled the DOS way and in upper case; the program has to
// resolve it to a host path.
constexpr const char* doorStatePath = "NODE1\\NWORK\\DOORS.TMP";

/// Bytes that differ from their neighbours and are never zero, so that a shifted, dropped or
/// zeroed byte shows.
std::string patternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The remainder is 0 to 254, so the byte is 1 to 255. Bytes 0, 1 and 2 are 1, 8 and 15,
        // and byte 37 is 5, as 259 leaves 4. The pattern repeats after 255 bytes, so byte 255
        // equals byte 0.
        bytes[i] = static_cast<char>(1 + (i * 7) % 255);
    }
    return bytes;
}

std::string bytesOf(const DoorStateRecord& record) {
    return {record.bytes.begin(), record.bytes.end()};
}

// Input longer than a record is cut at recordSize, so the copy cannot run past the array. Shorter
// input leaves the remaining bytes as the record's own initialisation made them.
DoorStateRecord recordOf(std::string_view bytes) {
    DoorStateRecord record;
    std::copy_n(bytes.begin(), std::min(bytes.size(), recordSize), record.bytes.begin());
    return record;
}

// The iterator's own descriptor is counted too. It is there in each call, so the figure is good
// for comparing two moments but not as an absolute number.
std::size_t openDescriptorCount() {
    const auto entries = fs::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(fs::begin(entries), fs::end(entries)));
}

/// Every entry below root with its type and, for a regular file, its mode and bytes; links are
/// not followed and nothing but a regular file is opened.
std::string treeListing(const fs::path& root) {
    std::vector<std::string> lines;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // The entry's own type is needed here, not that of a link's target: a dangling link has no
        // target, and opening a FIFO to read it could block.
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
    // Directory order is unspecified, so the lines are sorted to let two listings of the same tree
    // compare equal.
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
    // umask() returns the mask it replaces, and that is the only way this class learns the old
    // one. The mask belongs to the whole process, so the scope should be kept small.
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
        // Starting from the old values keeps the hard limit. Lowering that too would stop an
        // unprivileged process from raising the soft limit again in the destructor.
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
        // The default action of SIGXFSZ ends the process. With the signal ignored, a write that
        // crosses the limit returns the smaller count, and one that starts at the limit fails with
        // EFBIG.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        // The limit goes back before the signal handler, so there is no moment when the low limit
        // meets the default action.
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
};

TEST_F(DoorStateRecordTest, MissingRecordIsCreatedEmptyByTheReadAndFilledByTheWrite) {
    makeDir("NODE1/NWORK");
    DoorStateRecord record;
    DoorStateAccess access;
    // The fill shows that the read itself sets the bytes to zero; otherwise the zeroes expected
    // below could be left over from the start.
    record.bytes.fill(0xAA);
    {
        // Fixes the mode expected below whatever mask the tests run under: 0666 without the bits
        // of 022 is 0644. The block ends the scope right after the creation.
        const UmaskScope mask(022);
        readDoorStateRecord(doorStatePath, doorStatePath, record, access);
    }
    EXPECT_EQ(bytesOf(record), std::string(recordSize, '\0'));
    EXPECT_EQ(menuCode(record), 0);
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(recordFile())));
    // The read creates the file but puts nothing in it. The length of 256 comes only with the
    // write.
    EXPECT_EQ(fs::file_size(recordFile()), 0U);
    EXPECT_EQ(fs::status(recordFile()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);

    setMenuCode(record, 5);
    EXPECT_TRUE(writeDoorStateRecord(doorStatePath, doorStatePath, record, access));
    std::string expected(recordSize, '\0');
    // The code is stored at offsets 28 and 29, low byte first, so 5 sets byte 28 and leaves byte
    // 29 zero.
    expected[28] = '\x05';
    EXPECT_EQ(readFileBytes(recordFile()), expected);
}

TEST_F(DoorStateRecordTest, OnlyTheCodeChangesWhateverTheFileLength) {
    // The lengths sit around the edges that matter: 28 ends just before the code, 29 holds only
    // its low byte, 255 is one byte short of a record, 256 is exactly one, and 1000 has data after
    // it.
    for (const std::size_t size : {0U, 10U, 28U, 29U, 255U, 256U, 1000U}) {
        SCOPED_TRACE(size);
        const std::string before = patternBytes(size);
        writeFile("NODE1/NWORK/DOORS.TMP", before);

        DoorStateRecord record;
        DoorStateAccess access;
        record.bytes.fill(0xAA);
        readDoorStateRecord(doorStatePath, doorStatePath, record, access);
        // A short file reads as its own bytes followed by zeroes. With 10 bytes, offsets 10 to 255
        // must be zero and none of the 0xAA fill may remain.
        std::string expected = before.substr(0, std::min(size, recordSize));
        expected.resize(recordSize, '\0');
        EXPECT_EQ(bytesOf(record), expected);
        EXPECT_EQ(readFileBytes(recordFile()), before);

        setMenuCode(record, 4);
        EXPECT_TRUE(writeDoorStateRecord(doorStatePath, doorStatePath, record, access));
        expected[28] = '\x04';
        expected[29] = '\0';
        // The write puts down a whole record from offset 0, so a short file grows to 256 bytes.
        // Whatever lies beyond the record must survive: for 1000 bytes the last 744 are unchanged,
        // and for 256 or fewer the substr is empty.
        EXPECT_EQ(readFileBytes(recordFile()),
                  expected + before.substr(std::min(size, recordSize)));
    }
}

// The pair 0x00, 0x05 is 5 * 256 = 1280, which would read as 5 if the bytes were swapped. The pair
// 0x00, 0x80 is 0x8000, which is -32768 as a signed 16-bit number.
TEST_F(DoorStateRecordTest, CodeIsSignedLeastSignificantByteFirst) {
    struct CodeCase {
        std::uint8_t low;
        std::uint8_t high;
        std::int16_t code;
    };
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
        DoorStateRecord record;
        DoorStateAccess access;
        readDoorStateRecord(doorStatePath, doorStatePath, record, access);
        EXPECT_EQ(menuCode(record), c.code);

        // The second half goes the other way, from a code to its bytes. It starts from a new file
        // and a new record, so that the expected bytes come from setMenuCode and not from the
        // record read above.
        std::string stored = patternBytes(300);
        writeFile("NODE1/NWORK/DOORS.TMP", stored);
        DoorStateRecord other;
        readDoorStateRecord(doorStatePath, doorStatePath, other, access);
        setMenuCode(other, c.code);
        EXPECT_TRUE(writeDoorStateRecord(doorStatePath, doorStatePath, other, access));
        stored[28] = static_cast<char>(c.low);
        stored[29] = static_cast<char>(c.high);
        EXPECT_EQ(readFileBytes(recordFile()), stored);
    }
}

// The file is shorter than a record, so its growth from 10 to 256 bytes proves that the write took
// place although no field was changed.
TEST_F(DoorStateRecordTest, RecordIsWrittenEvenWhenTheCodeIsUnchanged) {
    writeFile("NODE1/NWORK/DOORS.TMP", patternBytes(10));
    DoorStateRecord record;
    DoorStateAccess access;
    readDoorStateRecord(doorStatePath, doorStatePath, record, access);
    EXPECT_TRUE(writeDoorStateRecord(doorStatePath, doorStatePath, record, access));
    std::string expected = patternBytes(10);
    expected.resize(recordSize, '\0');
    EXPECT_EQ(readFileBytes(recordFile()), expected);
}

// Both calls must settle on the existing lower-case file. A write that took the path's spelling
// literally would leave a second file or directory beside it, which the two exists() checks would
// show.
TEST_F(DoorStateRecordTest, HostNamesInAnyCaseAreFoundAndKept) {
    writeFile("node1/nwork/doors.tmp", patternBytes(256));
    DoorStateRecord record;
    DoorStateAccess access;
    readDoorStateRecord(doorStatePath, doorStatePath, record, access);
    EXPECT_EQ(bytesOf(record), patternBytes(256));
    setMenuCode(record, 7);
    EXPECT_TRUE(writeDoorStateRecord(doorStatePath, doorStatePath, record, access));
    EXPECT_EQ(readFileBytes(dir() / "node1/nwork/doors.tmp"), bytesOf(record));
    EXPECT_FALSE(fs::exists(dir() / "NODE1"));
    EXPECT_FALSE(fs::exists(dir() / "node1/nwork/DOORS.TMP"));

    // A missing record gets the name as the path spells it, in the directory as the host does.
    makeDir("Node2/nWork");
    readDoorStateRecord("NODE2\\NWORK\\DOORS.TMP", "NODE2\\NWORK\\DOORS.TMP", record, access);
    EXPECT_TRUE(fs::is_regular_file(dir() / "Node2/nWork/DOORS.TMP"));
}

TEST_F(DoorStateRecordTest, LinkToARegularFileIsFollowed) {
    writeFile("real.dat", patternBytes(300));
    makeDir("NODE1/NWORK");
    // The link's target is resolved from the directory that holds the link, so two steps up from
    // NODE1/NWORK lead to real.dat in the test directory.
    fs::create_symlink("../../real.dat", recordFile());
    DoorStateRecord record;
    DoorStateAccess access;
    readDoorStateRecord(doorStatePath, doorStatePath, record, access);
    EXPECT_EQ(bytesOf(record), patternBytes(256));
    setMenuCode(record, 3);
    EXPECT_TRUE(writeDoorStateRecord(doorStatePath, doorStatePath, record, access));
    EXPECT_EQ(readFileBytes(dir() / "real.dat"), bytesOf(record) + patternBytes(300).substr(256));
    // The write has to go through the link. Replacing the name with a new file would turn the link
    // into a regular file and leave real.dat as it was.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(recordFile())));
}

// Each case builds a node directory of its own, then tries a read and a write on it. Besides the
// number and the step, the test checks that the calls left no descriptor open and the whole tree
// unchanged.
TEST_F(DoorStateRecordTest, FailuresRaiseTheirNumberChangeNothingAndCloseTheFile) {
    using SetUp = std::function<void(const fs::path&)>; // given the node's directory
    const auto nwork = [](const fs::path& node) { return node / "NWORK"; };
    const auto recordPath = [](const fs::path& node) { return node / "NWORK" / "DOORS.TMP"; };
    const SetUp nodeOnly = [](const fs::path& node) { fs::create_directories(node); };
    const SetUp nworkIsAFile = [&](const fs::path& node) {
        // writeFile takes a path relative to the test directory, while the set-up functions
        // receive full paths, so the path is made relative first.
        writeFile(nwork(node).lexically_relative(dir()), "x");
    };
    const SetUp recordIsADirectory = [&](const fs::path& node) {
        fs::create_directories(recordPath(node));
    };
    const SetUp recordIsAFifo = [&](const fs::path& node) {
        fs::create_directories(nwork(node));
        ASSERT_EQ(mkfifo(recordPath(node).c_str(), 0666), 0);
    };
    const SetUp recordIsADanglingLink = [&](const fs::path& node) {
        fs::create_directories(nwork(node));
        // The target does not exist and must not come into being either: a file created through
        // the link would show up in the second listing.
        fs::create_symlink("missing.dat", recordPath(node));
    };
    const SetUp record = [&](const fs::path& node) {
        writeFile(recordPath(node).lexically_relative(dir()), patternBytes(300));
    };
    const auto recordWith = [&](fs::perms permissions) {
        // The permissions are captured by value because the returned function runs after
        // recordWith has ended. The other names belong to the test body and outlive it.
        return SetUp([&, permissions](const fs::path& node) {
            record(node);
            fs::permissions(recordPath(node), permissions);
        });
    };
    // Both names match NWORK when case is ignored and neither matches it exactly, so the path has
    // no single answer and raises 64.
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
        // The upper-cased node has to be matched to the lower-case directory on the host:
        // "readonly" is asked for as READONLY\NWORK\DOORS.TMP.
        const std::string path =
            c.dosPath.empty() ? upperCase(c.node) + "\\NWORK\\DOORS.TMP" : c.dosPath;
        // Both snapshots are taken after the set-up, so only the two calls below can make a
        // difference. The listing also covers the nodes left by earlier cases.
        const std::string before = treeListing(dir());
        const std::size_t descriptors = openDescriptorCount();

        DoorStateRecord target;
        DoorStateAccess access;
        if (c.readError == 0) {
            EXPECT_NO_THROW(readDoorStateRecord(path, path, target, access));
        } else {
            // A path that cannot be resolved fails before any file is opened, so the expected step
            // depends on the case: 76, for a missing directory, comes from the resolution, while
            // 75, for something that is no usable file, comes from the open.
            EXPECT_TRUE(raisesErrorAt(c.readError,
                                      c.atOpen ? locations::readOpen : locations::readResolvePath,
                                      [&] { readDoorStateRecord(path, path, target, access); }));
        }
        // A full pattern without zeroes is offered for writing, so that even a partial write would
        // change the listing.
        const DoorStateRecord written = recordOf(patternBytes(256));
        EXPECT_TRUE(raisesErrorAt(c.writeError,
                                  c.atOpen ? locations::writeOpen : locations::writeResolvePath,
                                  [&] { (void)writeDoorStateRecord(path, path, written, access); }));

        EXPECT_EQ(openDescriptorCount(), descriptors);
        EXPECT_EQ(treeListing(dir()), before);
    }
}

// File locks taken with fcntl belong to a process and never conflict with its own, so the lock has
// to be held by another process.
TEST_F(DoorStateRecordTest, OtherProcessesLocksAreHonoured) {
    const std::string before = patternBytes(300);
    writeFile("NODE1/NWORK/DOORS.TMP", before);
    DoorStateRecord record = recordOf(patternBytes(256));
    DoorStateAccess access;
    setMenuCode(record, 6);
    const std::size_t descriptors = openDescriptorCount();
    {
        const LockHolder writer(recordFile(), F_WRLCK);
        // Without the lock the calls below would succeed and the failures would point at the wrong
        // code, so the test stops here.
        ASSERT_TRUE(writer.locked);
        EXPECT_TRUE(raisesErrorAt(70, locations::readLockCheck, [&] {
            readDoorStateRecord(doorStatePath, doorStatePath, record, access);
        }));
        EXPECT_TRUE(raisesErrorAt(70, locations::writeLockCheck, [&] {
            (void)writeDoorStateRecord(doorStatePath, doorStatePath, record, access);
        }));
        // Opening and closing the file here drops only the locks of this process; the holder's
        // lock stays in place for the rest of the block.
        EXPECT_EQ(readFileBytes(recordFile()), before);
        EXPECT_EQ(openDescriptorCount(), descriptors + 1); // the pipe to the lock holder
    }
    {
        // A shared lock lets the read through but still blocks the write.
        const LockHolder reader(recordFile(), F_RDLCK);
        ASSERT_TRUE(reader.locked);
        // This read succeeds and replaces the whole record, including the code 6 set above, which
        // is why the code is set again before the last write.
        EXPECT_NO_THROW(readDoorStateRecord(doorStatePath, doorStatePath, record, access));
        EXPECT_TRUE(raisesErrorAt(70, locations::writeLockCheck, [&] {
            (void)writeDoorStateRecord(doorStatePath, doorStatePath, record, access);
        }));
        EXPECT_EQ(readFileBytes(recordFile()), before);
    }
    // Once the lock is gone the write goes through.
    setMenuCode(record, 6);
    EXPECT_TRUE(writeDoorStateRecord(doorStatePath, doorStatePath, record, access));
}

TEST_F(DoorStateRecordTest, ShortWriteIsDiskFullAndClosesTheFile) {
    writeFile("NODE1/NWORK/DOORS.TMP", "");
    DoorStateRecord record;
    DoorStateAccess access;
    readDoorStateRecord(doorStatePath, doorStatePath, record, access);
    // Non-zero bytes are needed to tell written data from zeroes in the comparison at the end.
    record = recordOf(patternBytes(256));
    const std::size_t descriptors = openDescriptorCount();
    {
        // The limit holds for each file the process writes, the test's own output included, so the
        // block covers just the one call.
        const FileSizeLimit limit(100);
        EXPECT_TRUE(raisesErrorAt(61, locations::writeRecord, [&] {
            (void)writeDoorStateRecord(doorStatePath, doorStatePath, record, access);
        }));
    }
    EXPECT_EQ(openDescriptorCount(), descriptors);
    // The first 100 of the 256 bytes were written and stay in the file. The write reports the full
    // disk but does not take back what it has already stored.
    EXPECT_EQ(readFileBytes(recordFile()), patternBytes(100));
}

/// A fresh tmpfs of its own below the test directory, unmounted however the test ends.
class MountedDiskTest : public DoorStateRecordTest {
protected:
    // A skip here prevents the test body from running, but TearDown still runs, with mountPoint
    // empty and mounted false.
    void SetUp() override {
        DoorStateRecordTest::SetUp();
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root";
        }
        mountPoint = makeDir("disk");
    }

    void TearDown() override {
        // An ordinary unmount fails while something still uses the disk, for example a descriptor
        // left open by a failed test; the lazy unmount then detaches it anyway. This has to come
        // before the base class's TearDown, so that the test directory no longer contains a mount.
        if (mounted && umount2(mountPoint.c_str(), 0) != 0) {
            umount2(mountPoint.c_str(), MNT_DETACH);
        }
        DoorStateRecordTest::TearDown();
    }

    /// Mounts the tmpfs with these options; false when the host allows no mount here.
    bool mountDisk(const char* options) {
        if (mount("tarnwick-test", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) !=
            0) {
            // errno is saved at once because later calls may overwrite it. EPERM can happen even
            // to root, for example in a container, and only leads to a skip; any other error also
            // counts as a failure.
            const int error = errno;
            if (error != EPERM) {
                ADD_FAILURE() << "mount failed: " << std::strerror(error);
            }
            return false;
        }
        // Set only after the mount has succeeded, as TearDown relies on it to know whether there
        // is something to unmount.
        mounted = true;
        return true;
    }

    void remountReadOnly() {
        // The assertion leaves only this helper when it fails. The calling test goes on, with a
        // failure recorded.
        ASSERT_EQ(mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    }

    fs::path mountPoint;
    bool mounted = false;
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
    // The filler writes until the disk refuses. errno is checked right after the loop, before
    // close() could change it.
    while (write(filler, chunk.data(), chunk.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(filler);

    DoorStateRecord record;
    DoorStateAccess access;
    // Reading an empty record needs no new space, so it works on the full disk and gives a record
    // of zeroes.
    readDoorStateRecord("DISK\\NODE1\\NWORK\\DOORS.TMP", "DISK\\NODE1\\NWORK\\DOORS.TMP", record,
                        access);
    record = recordOf(patternBytes(256));
    EXPECT_TRUE(raisesErrorAt(61, locations::writeRecord, [&] {
        (void)writeDoorStateRecord("DISK\\NODE1\\NWORK\\DOORS.TMP", "DISK\\NODE1\\NWORK\\DOORS.TMP",
                             record, access);
    }));
    // No byte could be stored, so the length stays 0, unlike the short write above that leaves its
    // first bytes behind.
    EXPECT_EQ(fs::file_size(mountPoint / "NODE1/NWORK/DOORS.TMP"), 0U);
}

TEST_F(MountedDiskTest, ReadOnlyDiskRefusesTheWriteAndTheCreation) {
    if (!mountDisk("size=1m")) {
        GTEST_SKIP() << "mounting is not allowed here";
    }
    // The files and directories have to be made before the remount, as nothing can be created
    // afterwards.
    writeFile("disk/NODE1/NWORK/DOORS.TMP", patternBytes(300));
    makeDir("disk/NODE2/NWORK");
    remountReadOnly();

    DoorStateRecord record;
    DoorStateAccess access;
    // A read of an existing record must not need write access, or it would fail on this disk.
    EXPECT_NO_THROW(readDoorStateRecord("DISK\\NODE1\\NWORK\\DOORS.TMP",
                                        "DISK\\NODE1\\NWORK\\DOORS.TMP", record, access));
    // The refusal comes from the disk and not from the file's mode, and it has a different number:
    // 70 here, 75 for a file without write permission.
    EXPECT_TRUE(raisesErrorAt(70, locations::writeOpen, [&] {
        (void)writeDoorStateRecord("DISK\\NODE1\\NWORK\\DOORS.TMP", "DISK\\NODE1\\NWORK\\DOORS.TMP",
                             record, access);
    }));
    EXPECT_EQ(readFileBytes(mountPoint / "NODE1/NWORK/DOORS.TMP"), patternBytes(300));
    // NODE2 has the directory but no record, so the read goes on to create one and fails at that
    // step.
    EXPECT_TRUE(raisesErrorAt(70, locations::readCreate, [&] {
        readDoorStateRecord("DISK\\NODE2\\NWORK\\DOORS.TMP", "DISK\\NODE2\\NWORK\\DOORS.TMP",
                            record, access);
    }));
    EXPECT_TRUE(fs::is_empty(mountPoint / "NODE2/NWORK"));
}

TEST_F(MountedDiskTest, NoFreeInodeIsTooManyFiles) {
    if (!mountDisk("size=1m,nr_inodes=8")) {
        GTEST_SKIP() << "mounting is not allowed here";
    }
    // The directories take inodes themselves, so they must exist before the loop uses up the rest.
    makeDir("disk/NODE1/NWORK");
    // How many files fit is left open, because the disk's own directories count too; the loop runs
    // until a creation is refused. The files are empty, so it is the inodes that run out and not
    // the space.
    for (int i = 0;; ++i) {
        const int created =
            open((mountPoint / ("f" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT, 0644);
        if (created < 0) {
            // This is the same errno as for a disk without space. The program tells the two apart
            // by the step: 67 when the creation fails, 61 when the write does.
            ASSERT_EQ(errno, ENOSPC);
            break;
        }
        close(created);
    }
    DoorStateRecord record;
    DoorStateAccess access;
    EXPECT_TRUE(raisesErrorAt(67, locations::readCreate, [&] {
        readDoorStateRecord("DISK\\NODE1\\NWORK\\DOORS.TMP", "DISK\\NODE1\\NWORK\\DOORS.TMP",
                            record, access);
    }));
    EXPECT_TRUE(fs::is_empty(mountPoint / "NODE1/NWORK"));
}

} // namespace
} // namespace tarnwick::doorstate
