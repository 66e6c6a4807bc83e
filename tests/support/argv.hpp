// The pointer array that exec and posix_spawn take for a list of words.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::testing {

/// A pointer to each word's bytes, then a null pointer. The words must outlive the array and stay
/// as they are.
inline std::vector<char*> pointersTo(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace tarnwick::testing
