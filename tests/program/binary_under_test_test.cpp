// The binary the end-to-end tests start is the one the build names: a native build's own, or a
// cross-built one for the machine its launcher emulates.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/binary_under_test.hpp"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

// The ELF header's machine field (e_machine, bytes 18-19, in the file's own byte order); 0 when
// the file is no ELF file.
std::uint16_t elfMachine(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::array<unsigned char, 20> header{};
    stream.read(reinterpret_cast<char*>(header.data()), header.size());
    if (!stream || header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') {
        return 0;
    }
    const bool bigEndian = header[5] == 2;
    return static_cast<std::uint16_t>(bigEndian ? header[18] << 8 | header[19]
                                                : header[19] << 8 | header[18]);
}

// The qemu user-mode emulator of each machine the project is cross-built for.
struct EmulatedMachine {
    std::uint16_t machine;
    const char* emulator;
};
constexpr EmulatedMachine emulatedMachines[] = {
    {183, "qemu-aarch64-static"}, // EM_AARCH64: arm64
    {40, "qemu-arm-static"},      // EM_ARM: armhf
};

TEST(BinaryUnderTestTest, IsForThisMachineOrForTheOneItsLauncherEmulates) {
    const std::vector<std::string> command = tarnwickCommand({});
    const std::uint16_t binaryMachine = elfMachine(command.back());
    const std::uint16_t ownMachine = elfMachine("/proc/self/exe");
    ASSERT_NE(binaryMachine, 0) << command.back() << " is not an ELF program";

    if (!tarnwickRunsUnderEmulator()) {
        EXPECT_EQ(binaryMachine, ownMachine);
        return;
    }
    EXPECT_NE(binaryMachine, ownMachine) << "a native binary tested through an emulator";
    const std::string launcher = fs::path(command.front()).filename().string();
    bool known = false;
    for (const EmulatedMachine& emulated : emulatedMachines) {
        if (emulated.machine == binaryMachine) {
            known = true;
            EXPECT_EQ(launcher, emulated.emulator);
        }
    }
    EXPECT_TRUE(known) << "no emulator known for ELF machine " << binaryMachine;
}

} // namespace
} // namespace tarnwick::testing
