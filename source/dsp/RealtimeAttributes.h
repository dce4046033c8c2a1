#pragma once

// Marks functions that run on the audio thread. Under clang's RealtimeSanitizer
// (-fsanitize=realtime) any allocation, lock or blocking call made inside them
// is reported; other compilers ignore the marker.
#if defined(__clang__) && defined(__has_cpp_attribute)
  #if __has_cpp_attribute(clang::nonblocking)
    #define MIRVEL_NONBLOCKING [[clang::nonblocking]]
  #endif
#endif

#ifndef MIRVEL_NONBLOCKING
  #define MIRVEL_NONBLOCKING
#endif
