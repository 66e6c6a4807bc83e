// The console: colours, printing, clearing, on the screen or on a redirected standard output.
#pragma once

#include <string_view>

namespace tarnwick::console {

/// The console state of the run (placeholder: the console module defines it in full).
struct ConsoleState;

} // namespace tarnwick::console
