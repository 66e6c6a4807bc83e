// A test fixture that runs each test in a fresh temporary directory of its own, on every host.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tarnwick::testing {

/// A directory made for the caller in the system's temporary directory, under a name no other
/// test program uses at the same time.
std::filesystem::path freshTemporaryDirectory();

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The test's own directory; it is also the working directory during the test.
    const std::filesystem::path& dir() const { return directory; }

    /// Writes bytes to a file below dir(), making its parent directories.
    std::filesystem::path writeFile(const std::filesystem::path& relative, std::string_view bytes);

    /// Makes a directory (and its parents) below dir().
    std::filesystem::path makeDir(const std::filesystem::path& relative);

private:
    std::filesystem::path directory;
    std::filesystem::path previousWorkingDirectory;
};

/// Writes bytes over the start of an existing file, in place, as a host edits its record: the
/// file is not cut, and keeps whatever lay beyond them. Fails when the file cannot be written.
::testing::AssertionResult overwriteInPlace(const std::filesystem::path& path,
                                            std::string_view bytes);

/// The whole content of a file, or an empty text when it cannot be read.
std::string readFileBytes(const std::filesystem::path& path);

/// The whole content of a file, or nothing when there is no such file.
std::optional<std::string> readFileIfPresent(const std::filesystem::path& path);

} // namespace tarnwick::testing
