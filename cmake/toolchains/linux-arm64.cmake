# Cross build for 64-bit ARM Linux (arm64) with Debian's g++-aarch64-linux-gnu, run under qemu.
set(tarnwick_system Linux)
set(tarnwick_processor aarch64)
set(tarnwick_triplet aarch64-linux-gnu)
# qemu is given no sysroot (-L): with one it shows the sysroot's files in place of the host's (a
# scan of / lists the sysroot's bin, include and lib), so the test programs are linked statically.
set(tarnwick_emulator qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
