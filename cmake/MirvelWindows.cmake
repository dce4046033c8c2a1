# What the MinGW-w64 cross-build of Debian's JUCE 7 needs beyond the Linux build
# (toolchain: cmake/mingw-w64-x86_64.cmake; entry point: tools/build-windows.sh).
if(MIRVEL_JUCE_DIR)
    message(FATAL_ERROR "JUCE 8 does not build with MinGW; the Windows cross-build uses Debian's JUCE 7")
endif()

# Debian's JUCE leaves out its own copies of zlib, libpng and libjpeg and links
# the system's only on Linux; here they are the MinGW zlib and the cross-built
# static libpng and libjpeg.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(juce_core INTERFACE ZLIB::ZLIB)
target_link_libraries(juce_graphics INTERFACE PNG::PNG JPEG::JPEG)
