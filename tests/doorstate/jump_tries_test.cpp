// The rule of a jump's tries, as a table: what each step's outcome leads to, the waits, the end.
#include "doorstate/jump_tries.hpp"

#include <gtest/gtest.h>

#include "common/step_locations.hpp"

namespace tarnwick::doorstate {
namespace {

// Equality for the tests' own use: two locations are the same when both segment and offset match.
bool operator==(StepLocation a, StepLocation b) {
    return a.segment == b.segment && a.offset == b.offset;
}

TEST(JumpTriesTest, EachOutcomeLeadsToItsMove) {
    struct MoveCase {
        JumpStep step;
        StepMet met;
        NextMove move;
        // The Done rows leave this empty: their loop pass ends before the comparison that reads
        // it.
        StepLocation giveUpAt; // once the second is up
    };
    const MoveCase cases[] = {
        {JumpStep::Read, StepMet::Done, NextMove::GoOn, {}},
        {JumpStep::Write, StepMet::Done, NextMove::GoOn, {}},
        {JumpStep::Read, StepMet::FileGone, NextMove::RepeatStep, locations::readOpen},
        {JumpStep::Read, StepMet::NamesChanging, NextMove::RepeatStep, locations::readResolvePath},
        {JumpStep::Write, StepMet::FileGone, NextMove::RepeatStep, locations::writeOpen},
        {JumpStep::Write, StepMet::NamesChanging, NextMove::RepeatStep,
         locations::writeResolvePath},
        {JumpStep::Write, StepMet::ShortFileChanged, NextMove::RepeatJump, locations::writeOpen},
        {JumpStep::Write, StepMet::NoFile, NextMove::RepeatJump, locations::writeOpen},
    };
    for (const MoveCase& c : cases) {
        // The trace number packs both enum values, the step in the tens and what it met in the
        // units.
        SCOPED_TRACE(static_cast<int>(c.step) * 10 + static_cast<int>(c.met));
        const JumpChoice first = chooseNextMove(c.step, c.met, {});
        EXPECT_EQ(first.move, c.move);
        // Thirty tries and 999 ms are still inside the second, so the move must be the same as on
        // the first try.
        const JumpChoice late = chooseNextMove(c.step, c.met, {30, 999});
        EXPECT_EQ(late.move, c.move);
        const JumpChoice up = chooseNextMove(c.step, c.met, {31, 1000});
        // A step that is done goes on without a wait even when the time is up; only the other
        // outcomes turn into giving up.
        if (c.met == StepMet::Done) {
            EXPECT_EQ(up.move, NextMove::GoOn);
            EXPECT_EQ(up.waitMilliseconds, 0U);
            continue;
        }
        EXPECT_EQ(up.move, NextMove::GiveUp);
        // EXPECT_TRUE evaluates the == here, where the operator above is in scope; EXPECT_EQ would
        // look it up from inside gtest's templates.
        EXPECT_TRUE(up.giveUpAt == c.giveUpAt);
        // Two tries are enough to give up once the time has passed: the clock decides, not the
        // count.
        EXPECT_EQ(chooseNextMove(c.step, c.met, {2, 5000}).move, NextMove::GiveUp);
    }
}

TEST(JumpTriesTest, WaitsDoubleFromOneMillisecondToSixtyFourWithinTheSecond) {
    struct WaitCase {
        TriesSoFar tries;
        std::uint32_t wait;
    };
    // The wait is 2^count ms, capped at 64 and cut to what is left of 1000 ms: after 950 ms, 50
    // remain, so 64 becomes 50. In the first six rows the time is the sum of the earlier waits, as
    // 1 + 2 = 3 before the third. The count of 1000 checks that doubling stays at the cap however
    // many tries there were.
    const WaitCase cases[] = {
        {{0, 0}, 1},    {{1, 1}, 2},     {{2, 3}, 4},     {{5, 31}, 32},  {{6, 63}, 64},
        {{7, 127}, 64}, {{40, 900}, 64}, {{20, 950}, 50}, {{20, 999}, 1}, {{1000, 10}, 64},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.tries.count);
        const JumpChoice choice = chooseNextMove(JumpStep::Read, StepMet::FileGone, c.tries);
        EXPECT_EQ(choice.move, NextMove::RepeatStep);
        EXPECT_EQ(choice.waitMilliseconds, c.wait);
    }
}

} // namespace
} // namespace tarnwick::doorstate
