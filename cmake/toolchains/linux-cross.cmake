# Shared part of the Linux cross toolchains: Debian's cross compiler for tarnwick_triplet, its
# sysroot, and qemu's user-mode emulator to run what is built (tests, discovery) on this machine.
# The including file sets tarnwick_triplet, tarnwick_processor and tarnwick_emulator first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${tarnwick_processor})

set(CMAKE_C_COMPILER ${tarnwick_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${tarnwick_triplet}-g++)

# Debian's multiarch cross sysroot: libraries and headers of the target, programs of the host.
set(tarnwick_sysroot /usr/${tarnwick_triplet})
set(CMAKE_FIND_ROOT_PATH ${tarnwick_sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The emulator is always named explicitly (no binfmt_misc handler is assumed). It is given no
# sysroot (-L): with one it shows the sysroot's files in place of the host's (a scan of / lists
# the sysroot's bin, include and lib), so the test programs are linked statically instead.
find_program(TARNWICK_EMULATOR ${tarnwick_emulator} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNWICK_EMULATOR})
