// The Win32 calls that the Windows files make, reached through one table so that a Windows test
// can see which calls a write makes and in what order (a flush cannot be seen on the disk).
#pragma once

#include <windows.h>

namespace tarnwick::platform::windows {

/// One entry for each Win32 function that windows/file.cpp calls, the system's own by default.
struct FileCalls {
    decltype(&::CreateFileW) createFileW = ::CreateFileW;
    decltype(&::ReadFile) readFile = ::ReadFile;
    decltype(&::WriteFile) writeFile = ::WriteFile;
    decltype(&::FlushFileBuffers) flushFileBuffers = ::FlushFileBuffers;
    decltype(&::SetFilePointerEx) setFilePointerEx = ::SetFilePointerEx;
    decltype(&::SetEndOfFile) setEndOfFile = ::SetEndOfFile;
    decltype(&::GetFileType) getFileType = ::GetFileType;
    decltype(&::GetFileInformationByHandle) getFileInformationByHandle =
        ::GetFileInformationByHandle;
    decltype(&::CloseHandle) closeHandle = ::CloseHandle;
};

/// The table that the Windows files call through. Only a test replaces an entry, and it puts
/// the system's own back (FileCalls{}) before it ends.
FileCalls& fileCalls() noexcept;

} // namespace tarnwick::platform::windows
