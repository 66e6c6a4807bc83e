// The error-number and error-location checks.
#include "support/raises_error.hpp"

#include <ios>

namespace tarnwick::testing {

::testing::AssertionResult raisesError(int number, const std::function<void()>& step) {
    // Only ProgramError is caught; an exception of another type leaves this function and reaches
    // the test itself.
    try {
        step();
    } catch (const ProgramError& error) {
        const int raised = static_cast<int>(error.number);
        if (raised == number) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "raised error " << raised << " (" << error.what() << "), expected " << number;
    }
    // Reached only when step returned without throwing, since the handler returns on both of its
    // paths.
    return ::testing::AssertionFailure() << "raised nothing, expected error " << number;
}

::testing::AssertionResult raisesErrorAt(int number, StepLocation location,
                                         const std::function<void()>& step) {
    try {
        // The first throw ends step, so whatever follows it there does not run.
        step();
    } catch (const ProgramError& error) {
        // Number, segment and offset must all agree: the right error raised at another location is
        // a failure too, and its message gives both places.
        if (static_cast<int>(error.number) == number &&
            error.location.segment == location.segment &&
            error.location.offset == location.offset) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "raised " << static_cast<int>(error.number) << " at " << std::hex
               << error.location.segment << ":" << error.location.offset << ", expected "
               << std::dec << number << " at " << std::hex << location.segment << ":"
               << location.offset;
    }
    // No location is given here, as there is no raised one to compare it with.
    return ::testing::AssertionFailure() << "raised nothing, expected error " << number;
}

} // namespace tarnwick::testing
