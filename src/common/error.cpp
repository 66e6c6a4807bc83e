// The message table of the numbered errors.
#include "common/error.hpp"

#include <array>

namespace tarnwick {

namespace {

// Throws the numbered errors and finds their texts. raiseError puts only a number and a location
// in the exception; what() looks the message up when asked, without heap memory, so running out of
// memory can still be reported.
struct MessageRow {
    ErrorNumber number;
    const char* message;
};

// A new enumerator needs a row here and a larger size; a size above the row count would leave rows
// with a null message.
constexpr std::array<MessageRow, 16> messageTable{{
    {ErrorNumber::IllegalFunctionCall, "Illegal function call"},
    {ErrorNumber::OutOfMemory, "Out of memory"},
    {ErrorNumber::DeviceFault, "Device fault"},
    {ErrorNumber::FileNotFound, "File not found"},
    {ErrorNumber::DeviceIoError, "Device I/O error"},
    {ErrorNumber::DiskFull, "Disk full"},
    {ErrorNumber::BadRecordNumber, "Bad record number"},
    {ErrorNumber::BadFileName, "Bad file name"},
    {ErrorNumber::TooManyFiles, "Too many files"},
    {ErrorNumber::DeviceUnavailable, "Device unavailable"},
    {ErrorNumber::PermissionDenied, "Permission denied"},
    {ErrorNumber::DiskNotReady, "Disk not ready"},
    {ErrorNumber::DiskMediaError, "Disk-media error"},
    {ErrorNumber::FeatureUnavailable, "Feature unavailable"},
    {ErrorNumber::PathFileAccessError, "Path/File access error"},
    {ErrorNumber::PathNotFound, "Path not found"},
}};

const char* messageOf(ErrorNumber number) noexcept {
    for (const MessageRow& row : messageTable) {
        if (row.number == number) {
            return row.message;
        }
    }
    // Reached only for a number without a row, so what() never returns null.
    return "Unprintable error";
}

} // namespace

// The pointer is to a string literal, so it outlives the exception.
const char* ProgramError::what() const noexcept {
    return messageOf(number);
}

void raiseError(ErrorNumber number, StepLocation location) {
    throw ProgramError(number, location);
}

} // namespace tarnwick
