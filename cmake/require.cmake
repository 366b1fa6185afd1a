# Dependencies that are missing stop the configure step with the Debian package that provides them
# (scripts/setup installs every one of them), so that no target or test disappears in silence.

# velmora_require_modules(<prefix> <debian package> <pkg-config module>...)
# pkg_check_modules(<prefix> IMPORTED_TARGET ...), giving the target PkgConfig::<prefix>.
macro(velmora_require_modules prefix package)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${ARGN})
  if(NOT ${prefix}_FOUND)
    message(FATAL_ERROR "${ARGN} not found: install the Debian package ${package} (scripts/setup does)")
  endif()
endmacro()

# velmora_require_package(<name> <debian package> [find_package arguments...])
macro(velmora_require_package name package)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "${name} not found: install the Debian package ${package} (scripts/setup does)")
  endif()
endmacro()

# velmora_require_program(<variable> <debian package> <program name>...)
macro(velmora_require_program variable package)
  find_program(${variable} NAMES ${ARGN})
  if(NOT ${variable})
    message(FATAL_ERROR "${ARGN} not found: install the Debian package ${package} (scripts/setup does)")
  endif()
endmacro()
