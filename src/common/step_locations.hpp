// The segment:offset pair of every step that can fail, printed by the failure report.
#pragma once

#include "common/error.hpp"

namespace tarnwick::locations {

// Reading the record: 1000:01xx.
constexpr StepLocation readResolvePath{0x1000, 0x0100};
constexpr StepLocation readCreate{0x1000, 0x0108};
constexpr StepLocation readOpen{0x1000, 0x0110};
constexpr StepLocation readLockCheck{0x1000, 0x0120};
constexpr StepLocation readRecord{0x1000, 0x0130};
constexpr StepLocation readClose{0x1000, 0x0140};

// Writing the record back: 1000:02xx.
constexpr StepLocation writeResolvePath{0x1000, 0x0200};
constexpr StepLocation writeOpen{0x1000, 0x0210};
constexpr StepLocation writeLockCheck{0x1000, 0x0220};
constexpr StepLocation writeReadBack{0x1000, 0x0225};
constexpr StepLocation writeRecord{0x1000, 0x0230};
constexpr StepLocation writeSync{0x1000, 0x0240};
constexpr StepLocation writeClose{0x1000, 0x0250};

// The console: 2000:01xx.
constexpr StepLocation setColorRange{0x2000, 0x0100};

// Memory: 3000:0100, whichever allocation of the run failed (the screen's grid, the command
// tail, a path).
constexpr StepLocation outOfMemory{0x3000, 0x0100};

} // namespace tarnwick::locations
