// Fuzzes the node path: arbitrary paths are resolved against a small fixed tree and read as the
// node's record. Each run ends in the record of a file of the tree or in a numbered error, and
// nothing is created anywhere but an existing NWORK directory. A path is resolved by its text
// first, and only one that lands inside the tree is taken to the file system, so that no input
// reads or creates a file of a node elsewhere on the machine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "common/error.hpp"
#include "common/step_locations.hpp"
#include "doorstate/door_state_record.hpp"
#include "doorstate/dos_path.hpp"
#include "platform/directory.hpp"

namespace {

namespace fs = std::filesystem;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string recordBytes(char fill) {
    return std::string(300, fill);
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> listTree(const fs::path& root) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        entries.insert(entry.path().lexically_relative(root).string());
    }
    return entries;
}

// The tree lives in a fresh directory that is also the working directory of the whole run.
struct Tree {
    Tree() {
        std::string pattern = (fs::temp_directory_path() / "tarnwick-fuzz-XXXXXX").string();
        require(mkdtemp(pattern.data()) != nullptr);
        fs::current_path(pattern);
        // As the working directory reads, so that the text of a path can be compared with it.
        root = fs::current_path();
        writeFile(root / "node1/NWORK/DOORS.TMP", recordBytes('1'));
        writeFile(root / "Node2/nwork/doors.tmp", recordBytes('2'));
        writeFile(root / "sub/node1/NWORK/DOORS.TMP", recordBytes('3'));
        writeFile(root / "twins/Dup/NWORK/DOORS.TMP", recordBytes('4'));
        writeFile(root / "twins/dup/NWORK/DOORS.TMP", recordBytes('5'));
        fs::create_directories(root / "empty/NWORK");
        writeFile(root / "file.txt", "not a directory");
        entries = listTree(root);
        for (const char fill : {'1', '2', '3', '4', '5'}) {
            std::string record = recordBytes(fill).substr(0, 256);
            records.insert(record);
        }
        records.insert(std::string(256, '\0'));
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    std::set<std::string> entries;
    std::set<std::string> records;
};

const std::set<int> pathErrors = {64, 67, 68, 70, 75, 76};

/// Whether the path's text alone, resolved as the program resolves it, stays inside the tree.
/// Raises ProgramError for a path that the text rules refuse.
bool landsInsideTree(const Tree& tree, std::string_view path) {
    using namespace tarnwick::doorstate;
    const tarnwick::platform::HostPathForm form = tarnwick::platform::hostPathForm();
    const DosPathText text = parseDosPath(path, form, tarnwick::locations::readResolvePath);
    const std::string root = tree.root.string();
    const std::string lexical =
        resolveLexically(text, {"", root}, form, tarnwick::locations::readResolvePath).text;
    return lexical.size() > root.size() + 1 && lexical.compare(0, root.size() + 1, root + "/") == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Tree tree;
    std::string path(reinterpret_cast<const char*>(data), size);
    path += "\\NWORK\\DOORS.TMP";
    try {
        if (!landsInsideTree(tree, path)) {
            return 0;
        }
        tarnwick::doorstate::DoorStateJump jump(path);
        jump.readDoorStateRecord();
        const tarnwick::doorstate::DoorStateRecord& record = jump.doorState();
        const std::string read(record.bytes.begin(), record.bytes.end());
        require(tree.records.count(read) == 1);
    } catch (const tarnwick::ProgramError& error) {
        require(pathErrors.count(static_cast<int>(error.number)) == 1);
    }

    // The only thing a read may create is the record of the node whose NWORK has none.
    std::set<std::string> now = listTree(tree.root);
    if (now.erase("empty/NWORK/DOORS.TMP") == 1) {
        require(fs::file_size(tree.root / "empty/NWORK/DOORS.TMP") == 0);
        fs::remove(tree.root / "empty/NWORK/DOORS.TMP");
    }
    require(now == tree.entries);
    return 0;
}
