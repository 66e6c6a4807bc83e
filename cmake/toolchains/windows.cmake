# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# GoogleTest needs), run under wine: the tests and their discovery start through the emulator;
# scripts/wine-env.sh gives wine a prefix and a running server.
set(tarnwick_system Windows)
set(tarnwick_processor x86_64)
set(tarnwick_triplet x86_64-w64-mingw32)
set(tarnwick_compiler_suffix -posix)
set(tarnwick_emulator wine)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
set(CMAKE_RC_COMPILER ${tarnwick_triplet}-windres)

# Every program is linked statically: it needs only the system's own DLLs (KERNEL32, msvcrt),
# so wine runs it without a copy of the compiler's runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
