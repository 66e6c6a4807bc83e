// The tarnwick binary that the tests of the program start, and the emulator it may run under (a
// cross-built binary, started through qemu or wine on this machine).
//
// Every test that starts the program builds its command with tarnwickCommand:
//   runRedirected({tarnwickCommand({"node1", "files"}), dir()});
//   PtyProgram program{tarnwickCommand({"NODE1", "FILES"}), environment, dir()};
// A case that cannot hold when the program runs under an emulator (it would count or trace the
// emulator's own system calls, descriptors or memory) skips itself:
//   if (tarnwickRunsUnderEmulator()) GTEST_SKIP() << emulatorSkipReason("counts descriptors");
// The environment of the test program chooses the binary: TARNWICK_BINARY (a path) and
// TARNWICK_LAUNCHER (the emulator and its arguments, separated by blanks), read as the test
// program starts; without them, this build's own tarnwick, started directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::testing {

/// The argv that starts tarnwick with these arguments: the launcher's words (none for a native
/// binary), the binary's path, then the arguments. command[0] is the path to execute.
std::vector<std::string> tarnwickCommand(const std::vector<std::string>& arguments);

/// Whether the binary under test is started through an emulator.
bool tarnwickRunsUnderEmulator();

/// Whether this test program itself runs under an emulator (a cross-built unit test).
bool testRunsUnderEmulator();

/// The skip message for a case that cannot hold under the emulator, with the reason.
std::string emulatorSkipReason(std::string_view why);

} // namespace tarnwick::testing
