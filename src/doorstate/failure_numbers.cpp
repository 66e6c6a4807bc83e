// The one table from a failure kind and the step that met it to the error number.
#include "doorstate/failure_numbers.hpp"

#include <array>
#include <cassert>
#include <cstddef>

namespace tarnwick::doorstate {

namespace {

using platform::Failure;

constexpr std::size_t stepCount = static_cast<std::size_t>(FileStep::Close) + 1;
constexpr std::size_t failureCount = static_cast<std::size_t>(Failure::Other) + 1;

struct FailureRow {
    Failure failure;
    // Lookup, Create, Open, LockCheck, Read, Write, Sync, Close.
    std::array<std::uint8_t, stepCount> numbers;
};

// A missing file is "File not found" only where it is opened: while the path is looked up, or
// when it is created, it is the directory that is missing. A failing device reads as "Device
// I/O error" and writes as "Device fault". A disk without room refuses a new entry as "Too many
// files" and data as "Disk full". Every close that fails is a "Path/File access error": the
// file is gone either way.
constexpr std::array<FailureRow, failureCount> failureTable{{
    {Failure::None, {75, 75, 75, 75, 75, 75, 75, 75}},
    {Failure::NotFound, {76, 76, 53, 75, 75, 75, 75, 75}},
    {Failure::PathNotFound, {76, 76, 76, 75, 75, 75, 75, 75}},
    {Failure::AmbiguousName, {64, 64, 64, 64, 64, 64, 64, 75}},
    {Failure::Exists, {75, 75, 75, 75, 75, 75, 75, 75}},
    {Failure::AccessRefused, {75, 75, 75, 75, 75, 75, 75, 75}},
    {Failure::SharingViolation, {70, 70, 70, 70, 70, 70, 70, 75}},
    {Failure::WriteProtected, {70, 70, 70, 70, 70, 70, 70, 75}},
    {Failure::TooManyOpenFiles, {67, 67, 67, 67, 67, 67, 67, 75}},
    {Failure::DiskFull, {75, 67, 75, 75, 75, 61, 61, 75}},
    {Failure::OutOfMemory, {7, 7, 7, 7, 7, 7, 7, 75}},
    {Failure::DeviceError, {57, 57, 57, 57, 57, 25, 25, 75}},
    {Failure::WriteFault, {25, 25, 25, 25, 25, 25, 25, 75}},
    {Failure::NoDrive, {68, 68, 68, 68, 68, 68, 68, 75}},
    {Failure::NotReady, {71, 71, 71, 71, 71, 71, 71, 75}},
    {Failure::MediaError, {72, 72, 72, 72, 72, 72, 72, 75}},
    {Failure::KeepsNoLocks, {75, 75, 75, 75, 75, 75, 75, 75}},
    {Failure::Stale, {75, 75, 53, 75, 75, 75, 75, 75}},
    {Failure::Other, {75, 75, 75, 75, 75, 75, 75, 75}},
}};

constexpr bool isInKindOrder() {
    for (std::size_t i = 0; i < failureTable.size(); ++i) {
        if (static_cast<std::size_t>(failureTable[i].failure) != i) {
            return false;
        }
    }
    return true;
}
static_assert(isInKindOrder(), "one row per failure kind, in the order of the kinds");

} // namespace

ErrorNumber errorNumberFor(Failure failure, FileStep step) noexcept {
    const auto row = static_cast<std::size_t>(failure);
    const auto column = static_cast<std::size_t>(step);
    assert(row < failureCount && column < stepCount && "a failure kind and a step of the table");
    return static_cast<ErrorNumber>(failureTable[row].numbers[column]);
}

void raiseFailure(Failure failure, FileStep step, StepLocation location) {
    raiseError(errorNumberFor(failure, step), location);
}

} // namespace tarnwick::doorstate
