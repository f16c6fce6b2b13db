# Cross-build for 32-bit Windows with mingw-w64 (posix threads), run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(BRIVO_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${BRIVO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRIVO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${BRIVO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BRIVO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Nothing but the system's own DLLs may sit beside the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# zlib too: its import library would make the programs need zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
