// The error numbers and their fixed messages.
#include "common/error.hpp"

#include <gtest/gtest.h>

#include "support/raises_error.hpp"

namespace tarnwick {
namespace {

// Pins the error numbers to their message texts, then checks that raiseError throws an error with
// the number and location it was given. The first test builds ProgramError directly, the second
// goes through the throw.
TEST(ErrorTest, EveryNumberHasItsFixedMessage) {
    struct MessageCase {
        int number;
        const char* message;
    };
    const MessageCase cases[] = {
        {5, "Illegal function call"}, {7, "Out of memory"},        {25, "Device fault"},
        {53, "File not found"},       {57, "Device I/O error"},    {61, "Disk full"},
        {63, "Bad record number"},    {64, "Bad file name"},       {67, "Too many files"},
        {68, "Device unavailable"},   {70, "Permission denied"},   {71, "Disk not ready"},
        {72, "Disk-media error"},     {73, "Feature unavailable"}, {75, "Path/File access error"},
        {76, "Path not found"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.number);
        // Cast from the plain number, so an enumerator whose value changes cannot carry its
        // message along unnoticed.
        const auto number = static_cast<ErrorNumber>(c.number);
        EXPECT_STREQ(ProgramError(number, {0, 0}).what(), c.message);
    }
}

TEST(ErrorTest, RaiseCarriesNumberAndLocation) {
    EXPECT_TRUE(testing::raisesErrorAt(76, {0x1000, 0x0110}, [] {
        raiseError(ErrorNumber::PathNotFound, {0x1000, 0x0110});
    }));
    // Only the number is expected here; the location {1, 2} is not compared.
    EXPECT_TRUE(testing::raisesError(61, [] { raiseError(ErrorNumber::DiskFull, {1, 2}); }));
}

} // namespace
} // namespace tarnwick
