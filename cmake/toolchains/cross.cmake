# Shared part of the cross toolchains: Debian's cross compiler for tarnwick_triplet, its sysroot,
# and the emulator that runs what is built (tests, test discovery) on this machine. The including
# file sets tarnwick_system, tarnwick_processor, tarnwick_triplet and tarnwick_emulator first, and
# tarnwick_compiler_suffix when the compiler's name has one.
set(CMAKE_SYSTEM_NAME ${tarnwick_system})
set(CMAKE_SYSTEM_PROCESSOR ${tarnwick_processor})

set(CMAKE_C_COMPILER ${tarnwick_triplet}-gcc${tarnwick_compiler_suffix})
set(CMAKE_CXX_COMPILER ${tarnwick_triplet}-g++${tarnwick_compiler_suffix})

# Debian's multiarch cross sysroot: libraries and headers of the target, programs of the host.
set(CMAKE_FIND_ROOT_PATH /usr/${tarnwick_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The emulator is always named explicitly (no binfmt_misc handler is assumed).
find_program(TARNWICK_EMULATOR ${tarnwick_emulator} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNWICK_EMULATOR})
