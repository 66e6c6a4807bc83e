// The rule of a jump's tries: what is made again after what, how long it waits, when it gives up.
#include "doorstate/jump_tries.hpp"

#include <algorithm>

#include "common/step_locations.hpp"

namespace tarnwick::doorstate {

namespace {

/// Where a jump that gives up after its step met met is reported.
StepLocation giveUpLocation(JumpStep step, StepMet met) noexcept {
    if (met == StepMet::NamesChanging) {
        return step == JumpStep::Read ? locations::readResolvePath : locations::writeResolvePath;
    }
    return step == JumpStep::Read ? locations::readOpen : locations::writeOpen;
}

/// The wait before try number count + 1: doubled from the first, at most the longest, and never
/// past the end of the jump's time for tries.
std::uint32_t waitBefore(TriesSoFar tries) noexcept {
    std::uint64_t wait = firstWaitMilliseconds;
    for (std::uint32_t doubled = 0; doubled < tries.count && wait < longestWaitMilliseconds;
         ++doubled) {
        wait *= 2;
    }
    wait = std::min<std::uint64_t>(wait, longestWaitMilliseconds);
    return static_cast<std::uint32_t>(
        std::min(wait, triesMilliseconds - tries.elapsedMilliseconds));
}

} // namespace

JumpChoice chooseNextMove(JumpStep step, StepMet met, TriesSoFar tries) noexcept {
    if (met == StepMet::Done) {
        return {};
    }
    if (tries.elapsedMilliseconds >= triesMilliseconds) {
        return {NextMove::GiveUp, 0, giveUpLocation(step, met)};
    }
    // A short file that changed, and a file that is missing when written, are read again: what
    // the write writes then is what a read found. The rest make their own step again.
    const bool fromTheRead =
        step == JumpStep::Write && (met == StepMet::ShortFileChanged || met == StepMet::NoFile);
    return {fromTheRead ? NextMove::RepeatJump : NextMove::RepeatStep, waitBefore(tries), {}};
}

} // namespace tarnwick::doorstate
