// The command tail on POSIX: the shell has split the line into arguments, so they are joined.
#include "platform/command_tail.hpp"

namespace tarnwick::platform {

std::string commandTail(int argc, const char* const* argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            tail += ' ';
        }
        tail += argv[i];
    }
    return tail;
}

} // namespace tarnwick::platform
