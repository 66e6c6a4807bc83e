// The error number of a platform failure: one table of failure kind and step, for every host.
#pragma once

#include <cstdint>

#include "common/error.hpp"
#include "platform/failure.hpp"

namespace tarnwick::doorstate {

/// The steps of reading and rewriting the record at which the platform can fail.
enum class FileStep : std::uint8_t { Lookup, Create, Open, LockCheck, Read, Write, Sync, Close };

/// The error number that a failure of this kind stands for at this step.
ErrorNumber errorNumberFor(platform::Failure failure, FileStep step) noexcept;

/// Ends the failing step: raises the error number of the failure at the step's location.
[[noreturn]] void raiseFailure(platform::Failure failure, FileStep step, StepLocation location);

} // namespace tarnwick::doorstate
