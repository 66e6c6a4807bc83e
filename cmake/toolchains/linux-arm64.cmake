# Cross build for 64-bit ARM Linux (arm64) with Debian's g++-aarch64-linux-gnu, run under qemu.
set(tarnwick_triplet aarch64-linux-gnu)
set(tarnwick_processor aarch64)
set(tarnwick_emulator qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
