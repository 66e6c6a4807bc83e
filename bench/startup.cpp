// The start and end of a static C++ program and nothing else: its C++ runtime (exceptions, the
// string class) linked in as the program's is, so that the benchmark shows what a C++ program
// costs before it makes its first call of its own.
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    try {
        if (argc > 8) {
            throw std::runtime_error("never");
        }
    } catch (const std::exception&) {
        return 1;
    }
    const std::string name(argv[0]);
    return name.empty() ? 1 : 0;
}
