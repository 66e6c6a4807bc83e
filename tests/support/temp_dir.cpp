// The temporary-directory fixture.
#include "support/temp_dir.hpp"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace tarnwick::testing {

// The generator is seeded once per process, so later calls carry on the same sequence. A name
// already taken makes create_directory return false and the loop draws another; a real error, such
// as a missing parent, throws and ends it.
std::filesystem::path freshTemporaryDirectory() {
    static std::mt19937_64 names{std::random_device{}()};
    for (;;) {
        const std::filesystem::path directory =
            std::filesystem::temp_directory_path() / ("tarnwick-test-" + std::to_string(names()));
        // Made only when it did not exist: no other test program shares it.
        if (std::filesystem::create_directory(directory)) {
            return directory;
        }
    }
}

void TempDirTest::SetUp() {
    directory = freshTemporaryDirectory();
    // Saved before the change below, since TearDown goes back to it.
    previousWorkingDirectory = std::filesystem::current_path();
    std::filesystem::current_path(directory);
}

void TempDirTest::TearDown() {
    std::error_code ignored;
    // Leaving comes before removal because Windows will not remove a process's current directory.
    // The error code keeps a failed step from throwing.
    std::filesystem::current_path(previousWorkingDirectory, ignored);
    // Give back write permission first so that read-only fixtures can be removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(directory, ignored);
}

std::filesystem::path TempDirTest::writeFile(const std::filesystem::path& relative,
                                             std::string_view bytes) {
    // An absolute argument would replace the directory instead of being joined to it.
    const std::filesystem::path path = directory / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::filesystem::path TempDirTest::makeDir(const std::filesystem::path& relative) {
    const std::filesystem::path path = directory / relative;
    std::filesystem::create_directories(path);
    return path;
}

::testing::AssertionResult overwriteInPlace(const std::filesystem::path& path,
                                            std::string_view bytes) {
    // Opening for both in and out neither cuts nor creates the file: 3 bytes written over a file
    // of 10 leave the last 7 as they were.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // The flush makes a failed write show here, not unnoticed when the stream closes.
    if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush()) {
        return ::testing::AssertionFailure() << "cannot write over " << path;
    }
    return ::testing::AssertionSuccess();
}

std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A stream that did not open yields the end iterator at once, hence the empty text.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> readFileIfPresent(const std::filesystem::path& path) {
    // Asked first because readFileBytes gives the same empty text for a missing file and an empty
    // one.
    if (!std::filesystem::exists(path)) {
        return std::nullopt;
    }
    return readFileBytes(path);
}

} // namespace tarnwick::testing
