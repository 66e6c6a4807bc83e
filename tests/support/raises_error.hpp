// Checks that a step raises the numbered error expected of it.
#pragma once

#include <functional>

#include <gtest/gtest.h>

namespace tarnwick::testing {

/// Success when step throws ProgramError with this number; otherwise says what happened.
::testing::AssertionResult raisesError(int number, const std::function<void()>& step);

} // namespace tarnwick::testing
