# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads, so
# std::thread and std::mutex exist) and runs the built programs under Wine.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DMIRVEL_WINDOWS_PREFIX=<folder>
# tools/build-windows.sh does all of this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mirvel_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mirvel_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mirvel_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mirvel_mingw}-windres)
set(CMAKE_AR ${mirvel_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${mirvel_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

# The GCC runtime, libstdc++ and winpthreads linked in, so the plug-in and the
# programs import nothing but Windows' own DLLs. A CMAKE_EXE_LINKER_FLAGS on the
# command line would replace these, not add to them.
set(mirvel_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${mirvel_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${mirvel_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${mirvel_static_runtime}")

# Libraries and headers come only from the MinGW root and the cross-built
# prefixes; CMake package files may also come from the host, since Debian's
# JUCE config (with its Linux juceaide) is architecture-independent CMake.
# MIRVEL_WINDOWS_PREFIX: where tools/build-windows.sh installed the cross-built
# libpng, libjpeg and GoogleTest.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MIRVEL_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${mirvel_mingw} ${MIRVEL_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

file(GLOB mirvel_debian_juce /usr/lib/x86_64-linux-gnu/cmake/JUCE-7*)
if(mirvel_debian_juce AND NOT JUCE_DIR)
    list(GET mirvel_debian_juce 0 mirvel_debian_juce)
    set(JUCE_DIR "${mirvel_debian_juce}" CACHE PATH "Debian's JUCE CMake package")
endif()

# Test programs run under Wine (cmake/wine-run.sh keeps the Wine prefix inside
# the build folder).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh" "${CMAKE_BINARY_DIR}/wine")
