// The numbered error: the one failure type of the program, with its fixed messages.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

namespace tarnwick {

/// Every error number the program can raise.
enum class ErrorNumber : std::uint8_t {
    IllegalFunctionCall = 5,
    OutOfMemory = 7,
    DeviceFault = 25,
    FileNotFound = 53,
    DeviceIoError = 57,
    DiskFull = 61,
    BadRecordNumber = 63,
    BadFileName = 64,
    TooManyFiles = 67,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    DiskMediaError = 72,
    FeatureUnavailable = 73,
    PathFileAccessError = 75,
    PathNotFound = 76,
};

/// Where a failing step sits: the segment:offset pair that the failure report prints.
struct StepLocation {
    std::uint16_t segment;
    std::uint16_t offset;
};

/// The fixed message of an error number, e.g. "Path not found" for 76.

struct ProgramError : std::exception {
    ProgramError(ErrorNumber number, StepLocation location) noexcept
        : number(number), location(location) {}
    /// The fixed message of the error number.
    const char* what() const noexcept override;
    ErrorNumber number;
    StepLocation location;
};

/// Ends the failing step: throws the numbered error with the step's location.
[[noreturn]] void raiseError(ErrorNumber number, StepLocation location);

} // namespace tarnwick
