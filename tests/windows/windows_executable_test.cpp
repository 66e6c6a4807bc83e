// tarnwick.exe as Windows sees the file: its version resource read back with GetFileVersionInfoW,
// its manifest parsed into an activation context by the system, and what its PE header states
// (the oldest Windows it runs on, no link time).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "support/windows_host.hpp"

namespace tarnwick::testing {
namespace {

const std::wstring executable = windowsPath(TARNWICK_EXE);
constexpr WORD processManifest = 1; // the manifest the system reads as it starts a program

std::string fileBytes(const std::string& buildPath) {
    std::ifstream file(std::filesystem::path(windowsPath(buildPath)), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The copyright line of the licence the program is distributed under.
std::wstring licenceCopyright() {
    std::istringstream licence(fileBytes(LICENCE_FILE));
    std::string line;
    while (std::getline(licence, line)) {
        if (line.rfind("Copyright ", 0) == 0) {
            return widened(line);
        }
    }
    return {};
}

// The project's version as the four 16-bit numbers of a Windows version: major, minor, patch,
// tweak, missing ones 0.
std::vector<DWORD> projectVersionNumbers() {
    std::vector<DWORD> numbers;
    std::istringstream version(TARNWICK_VERSION);
    std::string part;
    while (std::getline(version, part, '.')) {
        numbers.push_back(static_cast<DWORD>(std::stoul(part)));
    }
    numbers.resize(4, 0);
    return numbers;
}

// The version resource as Windows' own functions read it from the file.
class VersionResource {
public:
    VersionResource() {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(executable.c_str(), &ignored);
        if (size == 0) {
            error = GetLastError();
            return;
        }
        data.resize(size);
        if (GetFileVersionInfoW(executable.c_str(), 0, size, data.data()) == 0) {
            error = GetLastError();
            data.clear();
        }
    }
    bool isFound() const { return !data.empty(); }

    const VS_FIXEDFILEINFO* fixedInfo() const {
        return static_cast<const VS_FIXEDFILEINFO*>(value(L"\\"));
    }

    /// The block of strings of the resource's one language, e.g. L"040904b0".
    std::wstring stringBlock() const {
        UINT length = 0;
        const auto* translation =
            static_cast<const WORD*>(value(L"\\VarFileInfo\\Translation", &length));
        if (translation == nullptr || length < 2 * sizeof(WORD)) {
            return {};
        }
        wchar_t block[9] = {};
        swprintf(block, 9, L"%04x%04x", translation[0], translation[1]);
        return block;
    }

    /// The string of that name in that block, or "(none)".
    std::wstring string(const std::wstring& name) const {
        const auto* text = static_cast<const wchar_t*>(
            value(L"\\StringFileInfo\\" + stringBlock() + L"\\" + name));
        return text == nullptr ? std::wstring(L"(none)") : std::wstring(text);
    }

    DWORD error = 0;

private:
    const void* value(const std::wstring& path, UINT* length = nullptr) const {
        void* found = nullptr;
        UINT size = 0;
        if (VerQueryValueW(data.data(), path.c_str(), &found, &size) == 0 || size == 0) {
            return nullptr;
        }
        if (length != nullptr) {
            *length = size;
        }
        return found;
    }

    std::vector<unsigned char> data;
};

TEST(WindowsExecutableTest, FixedVersionIsTheProjectVersion) {
    const VersionResource resource;
    ASSERT_TRUE(resource.isFound()) << "no version resource: error " << resource.error;
    const VS_FIXEDFILEINFO* info = resource.fixedInfo();
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(VS_FFI_SIGNATURE, info->dwSignature);
    const std::vector<DWORD> numbers = projectVersionNumbers();
    const DWORD high = numbers[0] << 16 | numbers[1];
    const DWORD low = numbers[2] << 16 | numbers[3];
    EXPECT_EQ(high, info->dwFileVersionMS);
    EXPECT_EQ(low, info->dwFileVersionLS);
    EXPECT_EQ(high, info->dwProductVersionMS);
    EXPECT_EQ(low, info->dwProductVersionLS);
    EXPECT_EQ(static_cast<DWORD>(VFT_APP), info->dwFileType);
    EXPECT_EQ(static_cast<DWORD>(VOS_NT_WINDOWS32), info->dwFileOS);
    EXPECT_EQ(0U, info->dwFileFlags & info->dwFileFlagsMask)
        << "a debug, pre-release or patched build";
}

TEST(WindowsExecutableTest, VersionStringsNameTheProgram) {
    const VersionResource resource;
    ASSERT_TRUE(resource.isFound()) << "no version resource: error " << resource.error;
    const std::wstring copyright = licenceCopyright();
    ASSERT_FALSE(copyright.empty()) << "no copyright line in " << LICENCE_FILE;
    struct VersionString {
        const char* name;
        std::wstring value;
    };
    const VersionString versionStrings[] = {
        {"FileVersion", widened(TARNWICK_VERSION)},
        {"ProductVersion", widened(TARNWICK_VERSION)},
        {"ProductName", L"Tarnwick"},
        {"FileDescription", L"Moves a BBS node's caller to another menu"},
        {"LegalCopyright", copyright},
        {"OriginalFilename", L"tarnwick.exe"},
        {"InternalName", L"tarnwick"},
    };
    EXPECT_EQ(L"040904b0", resource.stringBlock()) << "U.S. English, Unicode";
    for (const VersionString& expected : versionStrings) {
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(expected.value, resource.string(widened(expected.name)));
    }
}

// The manifest as the system reads it when it starts the program.
class ActivationContext {
public:
    ActivationContext() {
        ACTCTXW request{};
        request.cbSize = sizeof(request);
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = executable.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(processManifest);
        handle = CreateActCtxW(&request);
        if (handle == INVALID_HANDLE_VALUE) {
            error = GetLastError();
        }
    }
    ActivationContext(const ActivationContext&) = delete;
    ActivationContext& operator=(const ActivationContext&) = delete;
    ~ActivationContext() {
        if (handle != INVALID_HANDLE_VALUE) {
            ReleaseActCtx(handle);
        }
    }
    bool isMade() const { return handle != INVALID_HANDLE_VALUE; }

    /// The information of one class, or nothing when the query fails.
    std::vector<unsigned char> query(ULONG infoClass) const {
        SIZE_T needed = 0;
        QueryActCtxW(0, handle, nullptr, infoClass, nullptr, 0, &needed);
        std::vector<unsigned char> buffer(needed);
        SIZE_T written = 0;
        if (needed == 0 ||
            QueryActCtxW(0, handle, nullptr, infoClass, buffer.data(), needed, &written) == 0) {
            return {};
        }
        buffer.resize(written);
        return buffer;
    }

    DWORD error = 0;

private:
    HANDLE handle = INVALID_HANDLE_VALUE;
};

std::string guidText(const GUID& guid) {
    char text[39] = {};
    std::snprintf(text, sizeof text, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

// Since Windows 10 version 1903 each compatibility element also holds the highest version
// tested, after the fields that MinGW's header declares; wine 8 gives that form too.
struct CompatibilityElementWithVersion {
    GUID id;
    ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
    ULONGLONG maxVersionTested;
};

struct CompatibilityHeaderWithVersion {
    DWORD elementCount;
    CompatibilityElementWithVersion elements[1];
};

// The systems that the compatibility information names, in either form of its elements, which
// the size written tells apart.
std::set<std::string> supportedSystems(const std::vector<unsigned char>& information) {
    DWORD count = 0;
    if (information.size() < sizeof count) {
        return {};
    }
    std::memcpy(&count, information.data(), sizeof count);
    std::size_t first = sizeof count;
    std::size_t stride = sizeof(COMPATIBILITY_CONTEXT_ELEMENT);
    const std::size_t longFirst = offsetof(CompatibilityHeaderWithVersion, elements);
    if (information.size() == longFirst + count * sizeof(CompatibilityElementWithVersion)) {
        first = longFirst;
        stride = sizeof(CompatibilityElementWithVersion);
    } else if (information.size() != first + count * stride) {
        return {"(" + std::to_string(information.size()) + " bytes for " + std::to_string(count) +
                " elements)"};
    }
    std::set<std::string> systems;
    for (std::size_t element = 0; element < count; ++element) {
        COMPATIBILITY_CONTEXT_ELEMENT found{};
        std::memcpy(&found, information.data() + first + element * stride, sizeof found);
        if (found.Type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) {
            systems.insert(guidText(found.Id));
        }
    }
    return systems;
}

TEST(WindowsExecutableTest, ManifestRunsAsInvokerOnEveryWindowsSinceVista) {
    const ActivationContext context;
    ASSERT_TRUE(context.isMade()) << "no manifest the system takes: error " << context.error;

    const std::vector<unsigned char> runLevel =
        context.query(RunlevelInformationInActivationContext);
    ASSERT_EQ(sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION), runLevel.size());
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    std::memcpy(&level, runLevel.data(), sizeof level);
    EXPECT_EQ(ACTCTX_RUN_LEVEL_AS_INVOKER, level.RunLevel);
    EXPECT_EQ(0U, level.UiAccess);

    const std::vector<unsigned char> compatibility =
        context.query(CompatibilityInformationInActivationContext);
    const std::set<std::string> supported = supportedSystems(compatibility);
    const std::set<std::string> windowsSinceVista = {
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}", // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", // 10 and 11
    };
    EXPECT_EQ(windowsSinceVista, supported);
}

// The NT headers of the file as it is written, found through the DOS header.
::testing::AssertionResult readNtHeaders(IMAGE_NT_HEADERS64& headers) {
    const std::string bytes = fileBytes(TARNWICK_EXE);
    IMAGE_DOS_HEADER dos{};
    if (bytes.size() < sizeof dos) {
        return ::testing::AssertionFailure() << "no DOS header in " << TARNWICK_EXE;
    }
    std::memcpy(&dos, bytes.data(), sizeof dos);
    const auto at = static_cast<std::size_t>(dos.e_lfanew);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0 ||
        bytes.size() < at + sizeof headers) {
        return ::testing::AssertionFailure() << "no NT headers in " << TARNWICK_EXE;
    }
    std::memcpy(&headers, bytes.data() + at, sizeof headers);
    if (headers.Signature != IMAGE_NT_SIGNATURE ||
        headers.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        return ::testing::AssertionFailure() << "not a 64-bit PE image: " << TARNWICK_EXE;
    }
    return ::testing::AssertionSuccess();
}

// The oldest Windows that has every function the program imports is Vista (GetTickCount64, which
// the thread runtime calls): the header says 6.0, so that an older Windows refuses the file
// rather than failing as it runs.
TEST(WindowsExecutableTest, HeaderStatesVistaAsTheOldestWindows) {
    IMAGE_NT_HEADERS64 headers{};
    ASSERT_TRUE(readNtHeaders(headers));
    const IMAGE_OPTIONAL_HEADER64& optional = headers.OptionalHeader;
    EXPECT_EQ(6, optional.MajorOperatingSystemVersion);
    EXPECT_EQ(0, optional.MinorOperatingSystemVersion);
    EXPECT_EQ(6, optional.MajorSubsystemVersion);
    EXPECT_EQ(0, optional.MinorSubsystemVersion);
    EXPECT_EQ(IMAGE_SUBSYSTEM_WINDOWS_CUI, optional.Subsystem);
}

// Two builds of one commit are the same bytes: the header holds no time of the link.
TEST(WindowsExecutableTest, HeaderHoldsNoLinkTime) {
    IMAGE_NT_HEADERS64 headers{};
    ASSERT_TRUE(readNtHeaders(headers));
    EXPECT_EQ(0U, headers.FileHeader.TimeDateStamp);
}

} // namespace
} // namespace tarnwick::testing
