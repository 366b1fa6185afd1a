# format-check: fails when a C++ source differs from what clang-format makes of it with the
# repository's .clang-format (scripts/test runs it; `clang-format -i <file>` mends a file).
velmora_require_program(CLANG_FORMAT clang-format clang-format)
set(format_patterns)
foreach(area bench framework fuzz icons manifest src tests tools)
  foreach(extension cpp hpp h cc)
    list(APPEND format_patterns ${CMAKE_SOURCE_DIR}/${area}/*.${extension})
  endforeach()
endforeach()
file(GLOB_RECURSE VELMORA_FORMAT_SOURCES CONFIGURE_DEPENDS ${format_patterns})
add_custom_target(format-check
  COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${VELMORA_FORMAT_SOURCES}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Checking the format of the C++ sources"
  VERBATIM)
