// The error-number check.
#include "support/raises_error.hpp"

#include "common/error.hpp"

namespace tarnwick::testing {

::testing::AssertionResult raisesError(int number, const std::function<void()>& step) {
    try {
        // Only ProgramError is caught below; another exception type leaves raisesError and reaches
        // the calling test.
        step();
    } catch (const ProgramError& error) {
        const int raised = static_cast<int>(error.number);
        if (raised == number) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "raised error " << raised << " (" << error.what() << "), expected " << number;
    }
    // Reached only when step returned normally, since the handler returns both for the expected
    // number and for another.
    return ::testing::AssertionFailure() << "raised nothing, expected error " << number;
}

} // namespace tarnwick::testing
