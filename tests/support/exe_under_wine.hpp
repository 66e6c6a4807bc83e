// The fixture of the tests that start tarnwick.exe under wine: a fresh directory per test, and a
// skip when the environment names no tarnwick.exe under wine (TARNWICK_BINARY and
// TARNWICK_LAUNCHER, as the test preset windows-binary sets them).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::testing {

class ExeUnderWineTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        if (!tarnwickRunsUnderEmulator()) {
            GTEST_SKIP() << "needs tarnwick.exe under wine (TARNWICK_BINARY, TARNWICK_LAUNCHER)";
        }
    }

    /// NODE1/NWORK/DOORS.TMP's bytes below root, or nothing when there is no such file.
    static std::optional<std::string> doorsFile(const std::filesystem::path& root) {
        return readFileIfPresent(root / "NODE1" / "NWORK" / "DOORS.TMP");
    }
};

} // namespace tarnwick::testing
