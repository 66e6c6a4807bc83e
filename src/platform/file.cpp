// Ownership of an open file, the same on every platform: moved, never copied, closed once.
#include "platform/file.hpp"

#include <utility>

namespace tarnwick::platform {

File::File(File&& other) noexcept : handle(std::exchange(other.handle, closedHandle)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        handle = std::exchange(other.handle, closedHandle);
    }
    return *this;
}

File::~File() {
    close();
}

} // namespace tarnwick::platform
