# The audio-thread marker asks clang for effect analysis too; JUCE's own
# functions carry no such markers, so that analysis would only add noise.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    include(CheckCXXCompilerFlag)
    check_cxx_compiler_flag(-Wno-function-effects MIRVEL_HAS_WNO_FUNCTION_EFFECTS)
    if(MIRVEL_HAS_WNO_FUNCTION_EFFECTS)
        add_compile_options(-Wno-function-effects -Wno-perf-constraint-implies-noexcept)
    endif()
endif()

# JUCE 7's AudioPluginInstance has a template constructor that newer clang
# rejects at definition although nothing instantiates it; parsing template
# bodies on use only lets clang build Debian's JUCE 7.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT MIRVEL_JUCE_DIR
   AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 20)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fdelayed-template-parsing>)
endif()

# Sanitizer flags for the whole build (our code and JUCE alike), so that
# instrumented and uninstrumented code never mix inside one binary.
if(MIRVEL_SANITIZER STREQUAL "")
    return()
endif()

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MIRVEL_SANITIZER needs clang (got ${CMAKE_CXX_COMPILER_ID})")
endif()

if(MIRVEL_SANITIZER STREQUAL "address")
    # fuzzer-no-link lets the same objects serve the tests and the fuzz target.
    set(_mirvel_san_flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    set(_mirvel_compile_only_flags -fsanitize=fuzzer-no-link
        "-fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/sanitizer-ignorelist.txt")
elseif(MIRVEL_SANITIZER STREQUAL "thread")
    set(_mirvel_san_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(MIRVEL_SANITIZER STREQUAL "realtime")
    set(_mirvel_san_flags -fsanitize=realtime)
else()
    message(FATAL_ERROR "Unknown MIRVEL_SANITIZER '${MIRVEL_SANITIZER}'")
endif()

add_compile_options(${_mirvel_san_flags} ${_mirvel_compile_only_flags} -g)
add_link_options(${_mirvel_san_flags})
