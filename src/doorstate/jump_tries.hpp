// What a jump does after each of its steps: go on, make the step again, start again from the
// read, or give up, chosen from what the step met and how long the jump has been trying.
#pragma once

#include <cstdint>

#include "common/error.hpp"

namespace tarnwick::doorstate {

/// The two steps of a jump.
enum class JumpStep : std::uint8_t { Read, Write };

/// What one step of the jump met.
enum class StepMet : std::uint8_t {
    Done,             // the step did what it does
    FileGone,         // the file was gone when it was opened, or went away under the open file
    NamesChanging,    // the path's names changed while they were looked up
    ShortFileChanged, // the write found a file shorter than a record that is not what was read
    NoFile,           // the write found no file of the name: the read creates it
};

/// What the jump does next.
enum class NextMove : std::uint8_t {
    GoOn,       // the step is done
    RepeatStep, // the step again, after the wait
    RepeatJump, // the jump again from the read, after the wait
    GiveUp,     // the tries are used up: "Permission denied" at the location given
};

/// The jump's tries so far: how many were made, and the time since the first one began.
struct TriesSoFar {
    std::uint32_t count = 0;
    std::uint64_t elapsedMilliseconds = 0;
};

struct JumpChoice {
    NextMove move = NextMove::GoOn;
    std::uint32_t waitMilliseconds = 0; // before the step or the jump is made again
    StepLocation giveUpAt{};            // with GiveUp: where the failure is reported
};

/// All the tries of one jump together last at most this long.
constexpr std::uint64_t triesMilliseconds = 1000;
/// The wait before the first try, doubled before each next one up to the longest.
constexpr std::uint32_t firstWaitMilliseconds = 1;
constexpr std::uint32_t longestWaitMilliseconds = 64;

/// The next move after a step of the jump met met, with tries made so far. A file busy longer
/// than the jump's second of tries is held by another program: given up at the open of the step
/// that met it, or at its path for names that kept changing.
JumpChoice chooseNextMove(JumpStep step, StepMet met, TriesSoFar tries) noexcept;

} // namespace tarnwick::doorstate
