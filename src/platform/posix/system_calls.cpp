// The one table of errno values by kind of call.
#include "platform/posix/system_calls.hpp"

#include <array>
#include <cstddef>
#include <iterator>

namespace tarnwick::platform::posix {

namespace {

constexpr std::size_t callCount = static_cast<std::size_t>(CallKind::Lookup) + 1;

struct ErrnoRow {
    int errorCode;
    // Open, Create, Read, Write, Sync, LockQuery, Close, Status, Lookup.
    std::array<Failure, callCount> failures;
};

constexpr Failure missing = Failure::NotFound;
constexpr Failure noPath = Failure::PathNotFound;
constexpr Failure stale = Failure::Stale;
constexpr Failure locked = Failure::SharingViolation;
constexpr Failure readOnly = Failure::WriteProtected;
constexpr Failure noHandle = Failure::TooManyOpenFiles;
constexpr Failure noMemory = Failure::OutOfMemory;
constexpr Failure device = Failure::DeviceError;
constexpr Failure refused = Failure::AccessRefused;
constexpr Failure full = Failure::DiskFull;
constexpr Failure noLocks = Failure::KeepsNoLocks;
constexpr Failure other = Failure::Other;

// ENOENT on an open file (and ESTALE anywhere) is the file deleted or replaced on a network file
// system's server; GlusterFS's open-behind opens the file only at its first call. EACCES and
// EAGAIN on a read or write are another process's mandatory lock, not permissions. A close ends
// a creation (a network file system may find the disk full only then). A file-size limit
// (SIGXFSZ held off) arrives as EFBIG on the write. A file system that cannot answer the lock
// query keeps no locks that another program could hold there.
constexpr ErrnoRow errnoTable[] = {
    //            Open      Create    Read     Write     Sync      LockQuery Close     Status Lookup
    {ENOENT, {missing, noPath, stale, stale, stale, stale, stale, stale, noPath}},
    {ENOTDIR, {noPath, noPath, other, other, other, other, noPath, noPath, noPath}},
    {ESTALE, {stale, other, stale, stale, stale, stale, stale, stale, stale}},
    {EROFS, {readOnly, readOnly, other, readOnly, readOnly, other, readOnly, readOnly, other}},
    {ETXTBSY, {locked, other, other, other, other, other, other, locked, other}},
    {EAGAIN, {locked, other, locked, locked, other, other, other, locked, other}},
    {EMFILE, {noHandle, noHandle, other, other, other, other, noHandle, noHandle, noHandle}},
    {ENFILE, {noHandle, noHandle, other, other, other, other, noHandle, noHandle, noHandle}},
    {ENOMEM, {noMemory, noMemory, other, other, other, other, noMemory, noMemory, noMemory}},
    {EIO, {device, device, device, device, device, device, device, device, device}},
    {EACCES, {refused, other, locked, locked, other, other, other, refused, other}},
    {EPERM, {refused, other, other, other, other, other, other, refused, other}},
    {EEXIST, {other, Failure::Exists, other, other, other, other, Failure::Exists, other, other}},
    {ENOSPC, {other, full, other, full, full, other, full, other, other}},
    {EDQUOT, {other, full, other, full, full, other, full, other, other}},
    {EFBIG, {other, other, other, full, other, other, other, other, other}},
    {ENOLCK, {other, other, other, other, other, noLocks, other, other, other}},
    {EOPNOTSUPP, {other, other, other, other, other, noLocks, other, other, other}},
    {EINVAL, {other, other, other, other, other, noLocks, other, other, other}},
};

constexpr bool eachErrnoOnce() {
    for (std::size_t i = 0; i < std::size(errnoTable); ++i) {
        for (std::size_t j = i + 1; j < std::size(errnoTable); ++j) {
            if (errnoTable[i].errorCode == errnoTable[j].errorCode) {
                return false;
            }
        }
    }
    return true;
}
static_assert(eachErrnoOnce(), "one row per errno value: a second row would never be read");

} // namespace

Failure failureOf(int errorCode, CallKind call) noexcept {
    for (const ErrnoRow& row : errnoTable) {
        if (row.errorCode == errorCode) {
            return row.failures[static_cast<std::size_t>(call)];
        }
    }
    // ELOOP, ENAMETOOLONG and the rest: the name passed the program's own rules, so the host's
    // refusal is an access error.
    return Failure::Other;
}

} // namespace tarnwick::platform::posix
