# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# GoogleTest needs), run under wine: the tests and their discovery start through the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(tarnwick_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tarnwick_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tarnwick_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${tarnwick_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${tarnwick_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is linked statically: it needs only the system's own DLLs (KERNEL32, msvcrt),
# so wine runs it without a copy of the compiler's runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# wine runs the programs; scripts/wine-env.sh gives it a private prefix and a running server.
find_program(TARNWICK_EMULATOR wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNWICK_EMULATOR})
