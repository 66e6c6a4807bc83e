// The command tail the program was started with, as the bytes of the host's command line.
#pragma once

#include <string>

namespace tarnwick::platform {

/// The command tail: on POSIX the arguments after the program's name joined with single blanks;
/// on Windows the raw command line after the program's name, in code page 437. Raises only
/// std::bad_alloc, when there is no memory for the text.
std::string commandTail(int argc, const char* const* argv);

} // namespace tarnwick::platform
