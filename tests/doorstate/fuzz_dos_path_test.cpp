// The node-path fuzzer's entry function fed paths that name a node outside its own tree: it must
// neither read nor create anything there (a read it is not meant to make ends the run).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/text.hpp"
#include "support/temp_dir.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

class FuzzDosPathTest : public TempDirTest {};

TEST_F(FuzzDosPathTest, NodeOutsideTheTreeIsNeverReadNorCreated) {
    // A record the tree does not hold, which the fuzzer would reject as read from elsewhere, and
    // an NWORK where a read would create one.
    const fs::path base = fs::canonical(dir());
    writeFile("read/NWORK/DOORS.TMP", std::string(256, 'x'));
    makeDir("create/NWORK");
    const std::string inputs[] = {
        (base / "read").string(),
        "C:" + (base / "create").string(),
        upperCase((base / "read").string()),
        // From the fuzzer's tree, which lies in this directory, up and over.
        "..\\create",
        "..\\read",
    };
    // The fuzzer builds its tree in the temporary directory: this test's own, so that the tree
    // of a child that ends early goes with it.
    const char* previous = std::getenv("TMPDIR");
    const std::string previousValue = previous != nullptr ? previous : "";
    setenv("TMPDIR", base.c_str(), 1);
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        EXPECT_EXIT(
            {
                LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()),
                                       input.size());
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_FALSE(fs::exists(dir() / "create/NWORK/DOORS.TMP"));
    }
    if (previous != nullptr) {
        setenv("TMPDIR", previousValue.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

} // namespace
} // namespace tarnwick::testing
