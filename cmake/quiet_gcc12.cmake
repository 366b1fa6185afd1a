# GCC 12 gives false positives in a few of our files (inlined standard library code, sanitizer
# instrumentation) that no change to the files' own code avoids. The caller says why for each use.

# velmora_quiet_gcc12(<warning> FILES <source>...)
# Turns -W<warning> off (e.g. maybe-uninitialized) for these sources of the current directory when
# the compiler is GCC older than 13; other compilers keep the warning.
function(velmora_quiet_gcc12 warning)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES")
  if(NOT arg_FILES OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velmora_quiet_gcc12(<warning> FILES <source>...)")
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    set_property(SOURCE ${arg_FILES} APPEND PROPERTY COMPILE_OPTIONS -Wno-${warning})
  endif()
endfunction()
