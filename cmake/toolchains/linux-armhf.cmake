# Cross build for 32-bit ARM Linux with hardware floating point (armhf) with Debian's
# g++-arm-linux-gnueabihf, run under qemu (given no sysroot, as for arm64).
set(tarnwick_system Linux)
set(tarnwick_processor armv7l)
set(tarnwick_triplet arm-linux-gnueabihf)
set(tarnwick_emulator qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
# 64-bit file offsets, inode numbers and times: a 64-bit host's inode numbers and directory
# offsets do not fit the 32-bit ones, and the calls would fail with EOVERFLOW.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
