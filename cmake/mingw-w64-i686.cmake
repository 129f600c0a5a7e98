# Cross-building the 32-bit Windows programs with Debian's mingw-w64 (the posix
# threads variant, for std::thread). Everything links statically, so the three
# files run on a bare Windows or Wine without the compiler's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(LUMTABRA_MINGW i686-w64-mingw32)
set(CMAKE_C_COMPILER ${LUMTABRA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMTABRA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMTABRA_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LUMTABRA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# googletest is built for the target into a folder of the build tree.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Doubles computed in SSE2 registers, as on x86-64: the x87 unit's wider
# intermediates would round some values differently from the Linux build.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs (and gtest's discovery of their tests) run under Wine.
find_program(LUMTABRA_WINE wine)
if(LUMTABRA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LUMTABRA_WINE})
endif()
