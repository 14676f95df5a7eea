# Compiler settings shared by every target: warnings, ccache, sanitizers.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra -Wshadow -Wconversion)
# GCC 12 at -O2 and above takes the std::string concatenations and
# assignments it inlines for overlapping copies (GCC bugs 105329 and 105651,
# fixed in GCC 13), so an optimised build would warn on correct code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<CONFIG:Release>:-Wno-restrict>)
endif()

# The tree builds without a warning; the test build keeps it that way.
option(VYRA_WERROR "Treat warnings as errors" OFF)
if(VYRA_WERROR)
  add_compile_options(-Werror)
endif()

option(VYRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VYRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer cannot share a program with AddressSanitizer. -O1 keeps the
# instrumented threaded tests fast enough to run on every change.
option(VYRA_TSAN "Build with ThreadSanitizer" OFF)
if(VYRA_TSAN)
  if(VYRA_SANITIZE)
    message(FATAL_ERROR "VYRA_TSAN and VYRA_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -O1 -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
