// The saved modes of each terminal the program changes: one copy per terminal, taken before the
// first change, which every way out of the run puts back. Shared by the POSIX terminal settings
// and the signal handler.
#pragma once

namespace tarnwick::platform {

/// Puts back every saved copy, on the descriptor it was saved through. Async-signal-safe: the
/// SIGTERM and SIGHUP handler calls it.
void putBackSavedTerminals() noexcept;

} // namespace tarnwick::platform
