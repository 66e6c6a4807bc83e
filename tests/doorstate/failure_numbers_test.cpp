// The error numbers of the platform's failure kinds, step by step, as the address table gives
// them on every host.
#include "doorstate/failure_numbers.hpp"

#include <gtest/gtest.h>

#include "support/raises_error.hpp"

namespace tarnwick::doorstate {
namespace {

using platform::Failure;

struct NumberCase {
    Failure failure;
    FileStep step;
    int number;
};

TEST(FailureNumbersTest, EachKindHasTheNumberOfTheStepThatMetIt) {
    const NumberCase cases[] = {
        // A missing name: the file where it is opened, a directory anywhere else.
        {Failure::NotFound, FileStep::Open, 53},
        {Failure::NotFound, FileStep::Lookup, 76},
        {Failure::NotFound, FileStep::Create, 76},
        {Failure::PathNotFound, FileStep::Open, 76},
        {Failure::PathNotFound, FileStep::Lookup, 76},
        {Failure::AmbiguousName, FileStep::Lookup, 64},
        // Refusals: another program, a write-protected disk, the file's own attributes.
        {Failure::SharingViolation, FileStep::Open, 70},
        {Failure::SharingViolation, FileStep::LockCheck, 70},
        {Failure::SharingViolation, FileStep::Read, 70},
        {Failure::SharingViolation, FileStep::Write, 70},
        {Failure::WriteProtected, FileStep::Create, 70},
        {Failure::WriteProtected, FileStep::Open, 70},
        {Failure::WriteProtected, FileStep::Write, 70},
        {Failure::WriteProtected, FileStep::Sync, 70},
        {Failure::AccessRefused, FileStep::Open, 75},
        // No room: for an entry it is too many files, for data a full disk.
        {Failure::DiskFull, FileStep::Create, 67},
        {Failure::DiskFull, FileStep::Write, 61},
        {Failure::DiskFull, FileStep::Sync, 61},
        {Failure::DiskFull, FileStep::Open, 75},
        {Failure::TooManyOpenFiles, FileStep::Lookup, 67},
        {Failure::TooManyOpenFiles, FileStep::Create, 67},
        {Failure::TooManyOpenFiles, FileStep::Open, 67},
        {Failure::OutOfMemory, FileStep::Lookup, 7},
        {Failure::OutOfMemory, FileStep::Open, 7},
        // A failing device reads as an I/O error and writes as a device fault.
        {Failure::DeviceError, FileStep::Lookup, 57},
        {Failure::DeviceError, FileStep::Create, 57},
        {Failure::DeviceError, FileStep::Open, 57},
        {Failure::DeviceError, FileStep::LockCheck, 57},
        {Failure::DeviceError, FileStep::Read, 57},
        {Failure::DeviceError, FileStep::Write, 25},
        {Failure::DeviceError, FileStep::Sync, 25},
        {Failure::WriteFault, FileStep::Open, 25},
        {Failure::WriteFault, FileStep::Write, 25},
        // Drives.
        {Failure::NoDrive, FileStep::Lookup, 68},
        {Failure::NoDrive, FileStep::Open, 68},
        {Failure::NotReady, FileStep::Lookup, 71},
        {Failure::NotReady, FileStep::Open, 71},
        {Failure::NotReady, FileStep::Read, 71},
        {Failure::MediaError, FileStep::Open, 72},
        {Failure::MediaError, FileStep::Read, 72},
        // Everything else, and every failing close.
        {Failure::Other, FileStep::Lookup, 75},
        {Failure::Other, FileStep::Read, 75},
        {Failure::Other, FileStep::Write, 75},
        {Failure::DeviceError, FileStep::Close, 75},
        {Failure::DiskFull, FileStep::Close, 75},
        {Failure::Other, FileStep::Close, 75},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "failure " << static_cast<int>(c.failure) << " step "
                                          << static_cast<int>(c.step));
        EXPECT_EQ(static_cast<int>(errorNumberFor(c.failure, c.step)), c.number);
    }
}

TEST(FailureNumbersTest, RaisesTheNumberAtTheStepsLocation) {
    const StepLocation writeRecord{0x1000, 0x0230};
    EXPECT_TRUE(testing::raisesErrorAt(
        61, writeRecord, [&] { raiseFailure(Failure::DiskFull, FileStep::Write, writeRecord); }));
}

} // namespace
} // namespace tarnwick::doorstate
