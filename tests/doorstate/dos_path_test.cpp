// DOS paths: the text rules and lexical resolution alone, then the lookup on real directories.
#include "doorstate/dos_path.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/text.hpp"
#include "platform/directory.hpp"
#include "support/raises_error.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::doorstate {
namespace {

using tarnwick::testing::raisesError;
namespace fs = std::filesystem;

// A location for calls that need one. The checks here look at the error number alone, so its two
// values affect no result.
constexpr StepLocation anyStep{0x1000, 0x0100};

/// The host file of a path typed so.
HostFile findTyped(std::string_view typedPath) {
    // The process's working directory is an unseen input: a relative path gives another result
    // after fs::current_path().
    return findHostFile(typedPath, anyStep);
}

/// The path resolved on drive C:, the host's root, with the working directory given.
platform::HostPath resolveText(std::string_view dosPath, std::string_view currentDirectory) {
    const platform::HostPathForm form = platform::hostPathForm();
    // The empty root stands for a host with a single tree, where "C:" leaves no trace in the
    // result. The form comes from the running host, but the expected texts below assume '/' as its
    // separator.
    return resolveLexically(parseDosPath(dosPath, form, anyStep), {"", currentDirectory}, form,
                            anyStep);
}

// Nothing here touches the disk, so no name has to exist: in "NODE1\MISSING\..\NWORK" the ".."
// simply drops MISSING from the text.
TEST(DosPathTextTest, ResolvesDriveSeparatorsAndDotsByTheText) {
    struct TextCase {
        const char* dosPath;
        const char* hostPath;
        // How much of the result's front still comes from the working directory "/srv/bbs". A
        // plain relative path keeps all 8 characters, one ".." leaves "/srv" with 4, and a path
        // from the root keeps 0. "C:..\bbs" ends up as "/srv/bbs" again but counts 4, because its
        // "bbs" was typed and not given.
        std::size_t givenDirectoryLength;
    };
    const TextCase cases[] = {
        {"NODE1\\NWORK\\DOORS.TMP", "/srv/bbs/NODE1/NWORK/DOORS.TMP", 8},
        {"C:NODE1\\NWORK", "/srv/bbs/NODE1/NWORK", 8},
        {"c:NODE1", "/srv/bbs/NODE1", 8},
        {"C:\\BBS\\NODE1", "/BBS/NODE1", 0},
        {"c:/BBS/NODE1", "/BBS/NODE1", 0},
        {"\\BBS\\NODE1", "/BBS/NODE1", 0},
        {"/srv/bbs/node1/", "/srv/bbs/node1", 0},
        {"NODE1\\\\NWORK\\\\\\DOORS.TMP", "/srv/bbs/NODE1/NWORK/DOORS.TMP", 8},
        {"./NODE1/./NWORK", "/srv/bbs/NODE1/NWORK", 8},
        {"NODE1\\MISSING\\..\\NWORK", "/srv/bbs/NODE1/NWORK", 8},
        {"..\\NODE2\\NWORK", "/srv/NODE2/NWORK", 4},
        {"..\\..", "/", 0},
        {"C:\\X\\..\\Y\\..", "/", 0},
        {"C:..\\bbs", "/srv/bbs", 4},
        {"", "/srv/bbs", 8},
        {"C:", "/srv/bbs", 8},
        {"C:\\", "/", 0},
        {"NWORK.", "/srv/bbs/NWORK", 8},
        {"NODE1.\\DOORS.", "/srv/bbs/NODE1/DOORS", 8},
        {"LONGDIRECTORYNAME\\RECORD.DATA", "/srv/bbs/LONGDIRECTORYNAME/RECORD.DATA", 8},
        {"\x80\xE4\xFF.\xA0 \x7F", "/srv/bbs/\x80\xE4\xFF.\xA0 \x7F", 8},
        // No network paths on this host: two separators are the root, "." and ".." as ever.
        {"\\\\SERVER\\SHARE\\NODE1", "/SERVER/SHARE/NODE1", 0},
        {"\\\\.\\NODE1", "/NODE1", 0},
        {"//SERVER/..", "/", 0},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.dosPath);
        const platform::HostPath lexical = resolveText(c.dosPath, "/srv/bbs");
        EXPECT_EQ(lexical.text, c.hostPath);
        EXPECT_EQ(lexical.givenDirectoryLength, c.givenDirectoryLength);
    }
}

TEST(DosPathTextTest, WorkingDirectoryIsTakenAsTheHostSpellsIt) {
    // A working directory that is the root already ends in a separator, and no second one may be
    // added.
    EXPECT_EQ(resolveText("NODE1", "/").text, "/NODE1");
    // These characters, the second dot and the leading dot would all be refused with 64 in a typed
    // path. The working directory is exempt because the host chose its names.
    EXPECT_EQ(resolveText("NODE1", "/srv/a+b;c d[1]/x.y.z/.hidden").text,
              "/srv/a+b;c d[1]/x.y.z/.hidden/NODE1");
    // On this host a backslash inside the working directory is part of a name, so ".." removes
    // "a\b" whole. Taken as a separator, it would leave "/srv/a/NODE1".
    EXPECT_EQ(resolveText("..\\NODE1", "/srv/a\\b").text, "/srv/NODE1");
}

TEST(DosPathTextTest, RejectsWhatNoNameMayHold) {
    struct BadCase {
        const char* name;
        // A std::string, because the NUL case must carry its whole length: "NODE1", the NUL and
        // "X" make 7 characters, and a plain C string would end after 5.
        std::string dosPath;
        // 64 is a text that cannot be a path here, including one that climbs above the root. 68 is
        // a well-formed path on a drive other than C. "1:\X" therefore gets 64, since a digit is
        // no drive letter.
        int error;
    };
    // The first literal is split after \x01 because a hex escape takes in all the hex digits that
    // follow: "\x01B" would be the single character 0x1B.
    const BadCase cases[] = {
        {"control character",
         "NODE1\\A\x01"
         "B",
         64},
        {"unit separator", "NODE1\x1F", 64},
        {"tab", "NODE1\t\\NWORK", 64},
        {"carriage return", "NODE1\r", 64},
        {"NUL byte", std::string("NODE1\0X", 7), 64},
        {"double quote", "\"NODE1 X\"", 64},
        {"plus", "A+B", 64},
        {"comma", "A,B", 64},
        {"colon after a name", "NODE1:\\X", 64},
        {"colon without a letter", "1:\\X", 64},
        {"second colon", "C::X", 64},
        {"semicolon", "A;B", 64},
        {"less than", "A<B", 64},
        {"equals", "A=B", 64},
        {"greater than", "A>B", 64},
        {"open bracket", "A[B", 64},
        {"close bracket", "A]B", 64},
        {"bar", "NODE1\\A|B", 64},
        {"star", "NODE*", 64},
        {"question mark", "NODE?", 64},
        {"second dot", "NODE1\\A.B.C", 64},
        {"two dots at the end", "NODE1..", 64},
        {"leading dot", "NODE1\\.PROFILE", 64},
        {"three dots", "...", 64},
        {"dot dot extension", "..X", 64},
        {"above the root", "C:\\..", 64},
        {"above the root later", "\\BBS\\..\\..\\NODE1", 64},
        {"above the root from the working directory", "..\\..\\..\\NODE1", 64},
        {"drive D", "D:\\NODE1", 68},
        {"drive d, relative", "d:NODE1", 68},
        {"drive Z", "Z:", 68},
        {"drive A", "a:\\", 68},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(raisesError(c.error, [&] { resolveText(c.dosPath, "/srv/bbs"); }));
    }
}

TEST(DosPathTextTest, ResolvedPathMayHoldUpTo129Characters) {
    // "C:" + the working directory + "\DOORS.TMP" (10 characters).
    for (const std::size_t length : {127U, 128U, 129U, 130U, 131U}) {
        SCOPED_TRACE(length);
        // Subtracts the drive (2), "\DOORS.TMP" (10) and the leading "/" (1). For 129 that leaves
        // 116 letters: 2 + 117 + 10 = 129. The host path itself has just 127 characters, as the
        // drive is counted though the text does not hold it.
        const std::string workingDirectory = "/" + std::string(length - 2 - 10 - 1, 'A');
        const auto resolve = [&] { resolveText("DOORS.TMP", workingDirectory); };
        if (length <= 129) {
            EXPECT_NO_THROW(resolve());
        } else {
            EXPECT_TRUE(raisesError(64, resolve));
        }
    }
    // Only the resolved form counts: a long text that ".." brings back is fine.
    const std::string detour = std::string(200, 'X') + "\\..\\DOORS.TMP";
    EXPECT_EQ(resolveText(detour, "/srv").text, "/srv/DOORS.TMP");
    // Drive, separator and name make 2 + 1 + 127 = 130, one too many; the 126 letters on the next
    // line make exactly 129.
    EXPECT_TRUE(raisesError(64, [] { resolveText("\\" + std::string(127, 'N'), "/"); }));
    EXPECT_NO_THROW(resolveText("\\" + std::string(126, 'N'), "/"));
}

// A host whose paths hold their drive ("C:\\BBS") and can name network shares.
constexpr platform::HostPathForm drivePathForm{'\\', true, true};

/// The path resolved on such a host from C:\BBS, or on the share that it names.
std::string resolveOnDrives(std::string_view dosPath) {
    const DosPathText text = parseDosPath(dosPath, drivePathForm, anyStep);
    // The parse reports a server when the path names a share. The share is then both the root and
    // the starting directory, so the C: working directory plays no part and ".." cannot climb past
    // the share.
    if (!text.server.empty()) {
        const std::string share =
            "\\\\" + std::string(text.server) + "\\" + std::string(text.share);
        return resolveLexically(text, {share, share, true}, drivePathForm, anyStep).text;
    }
    return resolveLexically(text, {"C:", "C:\\BBS"}, drivePathForm, anyStep).text;
}

TEST(DosPathTextTest, DrivePathsKeepTheirDriveAndNetworkPathsTheirShare) {
    struct DriveCase {
        const char* dosPath;
        const char* hostPath;
    };
    // Two separators name a server only at the very start: after "C:" they count as one, giving
    // "C:\SERVER\SHARE". A bare root, whether drive or share, keeps a separator at its end, while
    // "/BBS/NODE1/" loses its own. Names keep their typed case.
    const DriveCase cases[] = {
        {"NODE1\\NWORK", "C:\\BBS\\NODE1\\NWORK"},
        {"C:NODE1", "C:\\BBS\\NODE1"},
        {"\\NODE1", "C:\\NODE1"},
        {"/BBS/NODE1/", "C:\\BBS\\NODE1"},
        {"..\\NODE1", "C:\\NODE1"},
        {"..", "C:\\"},
        {"C:\\", "C:\\"},
        {"", "C:\\BBS"},
        {"C:\\\\SERVER\\SHARE", "C:\\SERVER\\SHARE"},
        {"\\\\SERVER\\SHARE\\NODE1", "\\\\SERVER\\SHARE\\NODE1"},
        {"//server/share/node1/../NODE2.", "\\\\server\\share\\NODE2"},
        {"\\\\SERVER\\SHARE", "\\\\SERVER\\SHARE\\"},
        {"\\\\SERVER.NET\\SHARE\\.\\NODE1", "\\\\SERVER.NET\\SHARE\\NODE1"},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.dosPath);
        EXPECT_EQ(resolveOnDrives(c.dosPath), c.hostPath);
    }
}

TEST(DosPathTextTest, NetworkPathsNeedAServerAndAShareByName) {
    const char* const badPaths[] = {
        "\\\\.\\PIPE\\X",        // the device namespace
        "\\\\?\\C:\\X",          // the literal-path prefix
        "\\\\..\\SHARE\\X",      // ".." as the server
        "\\\\SERVER\\.\\X",      // "." as the share
        "\\\\SERVER\\..\\X",     // ".." as the share
        "\\\\SERVER",            // no share
        "\\\\SERVER\\",          // an empty share
        "\\\\\\SERVER\\SHARE",   // an empty server
        "\\\\SE.R.VER\\SHARE",   // two dots in the server's name
        "\\\\SERVER\\SH|RE",     // a character no name may hold
        "\\\\SERVER\\SHARE\\..", // above the share's root
    };
    for (const char* path : badPaths) {
        SCOPED_TRACE(path);
        // The call covers both the parse and the resolution, so a path counts as refused whichever
        // of the two raises the error.
        EXPECT_TRUE(raisesError(64, [&] { resolveOnDrives(path); }));
    }
}

TEST(DosPathTextTest, DrivePathMayHoldUpTo129Characters) {
    // Here the text holds its drive, which must not be counted a second time: "C:\" and 126
    // letters are 129.
    EXPECT_NO_THROW(resolveOnDrives("\\" + std::string(126, 'N')));
    EXPECT_TRUE(raisesError(64, [] { resolveOnDrives("\\" + std::string(127, 'N')); }));
}

// A directory as the host gave it, a separator at its end kept: its root is found by the same
// parse as a DOS path's drive or share, and a path not from the root is put after the directory.
TEST(DosPathTextTest, HostDirectoryStartsAtItsDriveOrShare) {
    constexpr platform::HostPathForm singleRootForm{'/', false, false};
    struct StartCase {
        const char* directory;
        // A reference, so each form must outlive the table; one is at namespace scope, the other
        // is declared just above.
        const platform::HostPathForm& form;
        const char* root;
        bool onNetworkShare;
        const char* dosPath;
        // Null marks a path that must be refused with 64, here ".." typed at the root of a share.
        const char* hostPath;
        // Counts without the separator at the end: "C:\BBS\" gives 6. A path from the root keeps
        // the root alone, so "\NODE1" gives 2 on "d:" and 11 on "\\SRV\SHARE".
        std::size_t givenDirectoryLength;
    };
    // "\\SRV" lacks a share, so no root is found and it serves as a plain directory of 5
    // characters. With the single-root form, "C:" is an ordinary name and not a drive.
    const StartCase cases[] = {
        {"C:\\BBS\\", drivePathForm, "C:", false, "NODE1", "C:\\BBS\\NODE1", 6},
        {"C:\\", drivePathForm, "C:", false, "NODE1", "C:\\NODE1", 2},
        {"d:\\bbs", drivePathForm, "d:", false, "\\NODE1", "d:\\NODE1", 2},
        {"\\\\SRV\\SHARE\\BBS\\", drivePathForm, "\\\\SRV\\SHARE", true, "NODE1",
         "\\\\SRV\\SHARE\\BBS\\NODE1", 15},
        {"\\\\SRV\\SHARE\\BBS", drivePathForm, "\\\\SRV\\SHARE", true, "\\NODE1",
         "\\\\SRV\\SHARE\\NODE1", 11},
        {"\\\\SRV\\SHARE", drivePathForm, "\\\\SRV\\SHARE", true, "..\\NODE1", nullptr, 0},
        {"\\\\SRV", drivePathForm, "", false, "NODE1", "\\\\SRV\\NODE1", 5},
        {"/srv/bbs/", singleRootForm, "", false, "NODE1", "/srv/bbs/NODE1", 8},
        {"C:/bbs", singleRootForm, "", false, "NODE1", "C:/bbs/NODE1", 6},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.directory);
        const PathStart start = startAt(c.directory, c.form);
        EXPECT_EQ(start.root, c.root);
        // The start keeps the directory's text unchanged, its last separator included; joining
        // without doubling it is left to resolveLexically.
        EXPECT_EQ(start.currentDirectory, c.directory);
        EXPECT_EQ(start.onNetworkShare, c.onNetworkShare);
        const auto resolve = [&] {
            return resolveLexically(parseDosPath(c.dosPath, c.form, anyStep), start, c.form,
                                    anyStep);
        };
        // Must come before the plain call to resolve() below, whose error would otherwise end the
        // test.
        if (c.hostPath == nullptr) {
            EXPECT_TRUE(raisesError(64, resolve));
            continue;
        }
        const platform::HostPath resolved = resolve();
        EXPECT_EQ(resolved.text, c.hostPath);
        // The root's length is reported apart from the given directory's: for "C:\BBS\" it is 2
        // against 6, and with the single-root form it is 0.
        EXPECT_EQ(resolved.rootLength, std::string_view(c.root).size());
        EXPECT_EQ(resolved.onNetworkShare, c.onNetworkShare);
        EXPECT_EQ(resolved.givenDirectoryLength, c.givenDirectoryLength);
    }
}

// The tests count on the working directory being the test directory when they start, since most
// typed paths are relative.
class DosPathTest : public tarnwick::testing::TempDirTest {
protected:
    /// The host path relative to the test directory, or the path as found when it is outside.
    std::string relativeHostPath(const HostFile& file) const {
        // canonical() resolves links in the temporary directory's own path, so that both paths
        // begin alike. The comparison is by text, so the file need not exist, but dir() must, or
        // canonical() throws.
        return fs::path(file.path.text).lexically_relative(fs::canonical(dir())).string();
    }
};

TEST_F(DosPathTest, ResolvesEachNameIgnoringCase) {
    writeFile("node1/nwork/doors.tmp", "x");
    const HostFile found = findTyped("NODE1\\NWORK\\DOORS.TMP");
    EXPECT_EQ(relativeHostPath(found), "node1/nwork/doors.tmp");
    EXPECT_TRUE(found.exists);

    makeDir("Node2/nWork");
    // A missing file is no error at lookup. The directories take their spelling from the disk, the
    // last name stays as typed, and exists tells the caller that there is no such entry.
    const HostFile missing = findTyped("NODE2\\NWORK\\DOORS.TMP");
    EXPECT_EQ(relativeHostPath(missing), "Node2/nWork/DOORS.TMP");
    EXPECT_FALSE(missing.exists);
}

TEST_F(DosPathTest, ExactNameWinsAndCaseOnlyTwinsAreAmbiguous) {
    // Names that differ in case alone need a file system that tells them apart; elsewhere both
    // calls would make the same directory.
    makeDir("NODE1/NWORK");
    makeDir("node1/NWORK");
    EXPECT_EQ(relativeHostPath(findTyped("NODE1\\NWORK\\DOORS.TMP")), "NODE1/NWORK/DOORS.TMP");

    makeDir("Node2/NWORK");
    makeDir("node2/NWORK");
    // Neither Node2 nor node2 is spelled as typed, so there is no exact match to settle it, and
    // the lookup refuses instead of picking one.
    EXPECT_TRUE(raisesError(64, [] { findTyped("NODE2\\NWORK\\DOORS.TMP"); }));

    writeFile("node3/nwork/doors.tmp", "a");
    writeFile("node3/nwork/Doors.tmp", "b");
    EXPECT_TRUE(raisesError(64, [] { findTyped("NODE3\\NWORK\\DOORS.TMP"); }));
    // The refused lookup must not leave behind a third file with the typed spelling.
    EXPECT_FALSE(fs::exists(dir() / "node3/nwork/DOORS.TMP"));
}

TEST_F(DosPathTest, ExactDirectoryEntryWinsEvenAsADanglingLink) {
    makeDir("NODE1/nwork");
    // NWORK is now a link to nothing beside a real nwork. The exact entry is chosen before its
    // target matters, so the result is 76 and not a silent switch to nwork.
    fs::create_directory_symlink("gone", dir() / "NODE1/NWORK");
    EXPECT_TRUE(raisesError(76, [] { findTyped("NODE1\\NWORK\\DOORS.TMP"); }));

    makeDir("NODE2/NWORK");
    fs::create_symlink("gone", dir() / "NODE2/NWORK/doors.tmp");
    const HostFile dangling = findTyped("NODE2\\NWORK\\DOORS.TMP");
    EXPECT_EQ(relativeHostPath(dangling), "NODE2/NWORK/doors.tmp");
    // exists speaks of the directory entry, not of the link's target; fs::exists() follows the
    // link and would say false.
    EXPECT_TRUE(dangling.exists);
}

TEST_F(DosPathTest, NamesAreLookedUpAsTypedFirst) {
    writeFile("node1/NWORK/DOORS.TMP", "lower");
    writeFile("NODE1/NWORK/DOORS.TMP", "upper");
    writeFile("Mixed/nwork/Doors.Tmp", "mixed");
    struct TypedCase {
        const char* typedPath;
        const char* hostPath;
    };
    const TypedCase cases[] = {
        {"node1\\NWORK\\DOORS.TMP", "node1/NWORK/DOORS.TMP"},
        {"NODE1\\NWORK\\DOORS.TMP", "NODE1/NWORK/DOORS.TMP"},
        {"mixed\\NWORK\\DOORS.TMP", "Mixed/nwork/Doors.Tmp"},
        {"MIXED\\nwork\\doors.tmp", "Mixed/nwork/Doors.Tmp"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.typedPath);
        const HostFile found = findTyped(c.typedPath);
        EXPECT_EQ(relativeHostPath(found), c.hostPath);
        EXPECT_TRUE(found.exists);
    }
    // Typed in a case that matches neither twin exactly: the program does not guess.
    EXPECT_TRUE(raisesError(64, [] { findTyped("Node1\\NWORK\\DOORS.TMP"); }));
}

TEST_F(DosPathTest, TheFileIsFoundCaseBlindAndTwinsAreRefusedEvenWithAnExactOne) {
    writeFile("NODE1/NWORK/DOORS.TMP", "a");
    writeFile("NODE1/NWORK/doors.tmp", "b");
    // The last name follows a stricter rule than the directories before it: an exact match does
    // not settle twins, so DOORS.TMP beside doors.tmp is refused.
    EXPECT_TRUE(raisesError(64, [] { findTyped("NODE1\\NWORK\\DOORS.TMP"); }));
    writeFile("NODE2/NWORK/dOORS.tMP", "c");
    EXPECT_EQ(relativeHostPath(findTyped("NODE2\\NWORK\\DOORS.TMP")), "NODE2/NWORK/dOORS.tMP");
}

TEST_F(DosPathTest, MissingOrNonDirectoryOnThePathIsPathNotFound) {
    makeDir("NODE1");
    writeFile("NODE2/NWORK", "a file");
    // In turn: a missing second directory, a missing first one, a file where a directory must be,
    // and that same file matched without regard to case.
    const char* const paths[] = {"NODE1\\NWORK\\DOORS.TMP", "NONODE\\NWORK\\DOORS.TMP",
                                 "NODE2\\NWORK\\DOORS.TMP", "NODE2\\nwork\\DOORS.TMP"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(raisesError(76, [&] { findTyped(path); }));
    }
}

TEST_F(DosPathTest, AbsoluteHostPathsWorkUpperCasedAndWithForwardSlashes) {
    writeFile("node1/NWORK/DOORS.TMP", "x");
    // Typed as part of the paths below, so its names must obey the DOS rules, unlike those of a
    // working directory. A temporary directory with a second dot in a name would make this test
    // fail.
    const std::string base = fs::canonical(dir()).string();
    // The upper-cased forms make the lookup match the directories above the test directory without
    // regard to case as well. In the last path "x" does not exist, which does no harm because ".."
    // removes it before the disk is consulted.
    const std::string paths[] = {
        base + "/node1/NWORK/DOORS.TMP",
        upperCase(base) + "/NODE1/NWORK/DOORS.TMP",
        "C:" + upperCase(base) + "//NODE1///NWORK/DOORS.TMP",
        "c:" + base + "\\node1\\.\\x\\..\\NWORK\\DOORS.TMP",
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const HostFile found = findTyped(path);
        EXPECT_EQ(found.path.text, base + "/node1/NWORK/DOORS.TMP");
        EXPECT_TRUE(found.exists);
    }
}

TEST_F(DosPathTest, RelativePathsStartAtTheWorkingDirectory) {
    writeFile("bbs/node1/NWORK/DOORS.TMP", "x");
    makeDir("bbs/node2");
    fs::current_path(dir() / "bbs/node2");
    // The last path climbs to the test directory and comes back down through "BBS", which is typed
    // and so is matched to bbs without regard to case.
    const char* const paths[] = {"..\\NODE1\\NWORK\\DOORS.TMP", "C:..\\NODE1\\NWORK\\DOORS.TMP",
                                 ".\\..\\NODE1\\NWORK\\\\DOORS.TMP",
                                 "..\\..\\BBS\\NODE1\\NWORK\\DOORS.TMP"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(relativeHostPath(findTyped(path)), "bbs/node1/NWORK/DOORS.TMP");
    }
}

TEST_F(DosPathTest, LengthLimitCountsTheWorkingDirectory) {
    // "C:" + the working directory + "\NODE1\NWORK\DOORS.TMP" (22 characters) is 129 or 130.
    const std::string base = fs::canonical(dir()).string();
    // Also guards the unsigned subtraction below, which would wrap to a huge length. A base of at
    // most 103 characters leaves at least one letter for the name.
    ASSERT_LT(base.size() + 1, 129U - 2 - 22) << "temporary directory too long for this test";
    // The last 1 is the separator before the padded name. A base of 30 characters gives 74
    // letters: 2 + 30 + 1 + 74 + 22 = 129.
    const std::size_t padding = 129 - 2 - 22 - base.size() - 1;
    for (const std::size_t extra : {0U, 1U}) {
        SCOPED_TRACE(extra);
        const std::string name(padding + extra, 'a');
        // The file exists in both rounds, so the length is the one thing that can make the second
        // lookup fail.
        writeFile(name + "/NODE1/NWORK/DOORS.TMP", "x");
        fs::current_path(dir() / name);
        const auto find = [] { findTyped("NODE1\\NWORK\\DOORS.TMP"); };
        if (extra == 0) {
            EXPECT_NO_THROW(find());
        } else {
            EXPECT_TRUE(raisesError(64, find));
        }
        // Reached in both rounds, since the checks above catch the error and do not end the test.
        // The next round then starts from the test directory again.
        fs::current_path(dir());
    }
}

TEST_F(DosPathTest, RemovedWorkingDirectoryIsDeviceUnavailable) {
    makeDir("gone");
    fs::current_path(dir() / "gone");
    // POSIX systems let a process remove the directory it is working in; asking for the working
    // directory fails afterwards, so a relative path has no place to start.
    fs::remove(dir() / "gone");
    EXPECT_TRUE(raisesError(68, [] { findTyped("NWORK\\DOORS.TMP"); }));
    // A path from the root does not need the working directory, so the lookup reaches the disk and
    // reports the missing GONE as 76 instead of 68.
    EXPECT_TRUE(raisesError(76, [&] { findTyped(fs::canonical(dir()).string() + "\\GONE\\X"); }));
}

} // namespace
} // namespace tarnwick::doorstate
