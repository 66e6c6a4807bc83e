// The portable kinds of failure that the platform reports, judged in the context of each call.
#pragma once

#include <cstdint>

namespace tarnwick::platform {

/// Why a call of the platform failed; each call documents the kinds it can give.
enum class Failure : std::uint8_t {
    None,             // the call succeeded
    NotFound,         // no file of the name (the last name of the path)
    PathNotFound,     // a directory of the path is missing or is not a directory
    AmbiguousName,    // two entries differ only in letter case and none is the one asked for
    Exists,           // a file to be created exists already
    AccessRefused,    // the file's permissions or attributes refuse the access
    SharingViolation, // another process's sharing mode, lock, lease or running program refuses it
    WriteProtected,   // the disk or file system is write-protected (read-only)
    TooManyOpenFiles, // no handle or descriptor left
    DiskFull,         // no room left on the disk: for an entry when creating, for data when writing
    OutOfMemory,      // the system has no memory for the call
    DeviceError,      // the device failed (an I/O error)
    WriteFault,       // the device failed to write
    NoDrive,          // the drive names no device, or its current directory is gone
    NotReady,         // a removable drive without its disk
    MediaError,       // the disk cannot be read: unknown format, bad sector, CRC error
    KeepsNoLocks,     // the lock query: the file system keeps no locks another program could hold
    Stale,            // the open file went away under it (deleted or replaced on a network file
                      // system's server); while names are looked up, they changed meanwhile
    Other,            // any other failure
};

} // namespace tarnwick::platform
