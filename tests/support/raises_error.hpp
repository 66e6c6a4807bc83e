// Checks that a step raises the numbered error expected of it.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "common/error.hpp"

namespace tarnwick::testing {

/// Success when step throws ProgramError with this number; otherwise says what happened.
::testing::AssertionResult raisesError(int number, const std::function<void()>& step);

/// Success when step throws ProgramError with this number at this step location; otherwise says
/// what it raised, and where.
::testing::AssertionResult raisesErrorAt(int number, StepLocation location,
                                         const std::function<void()>& step);

} // namespace tarnwick::testing
