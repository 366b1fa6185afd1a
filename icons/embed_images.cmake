# Writes the C++ file that compiles the application icon images into the Linux build.
#   cmake -DOUTPUT=<file.cpp> -DIMAGES=<side>=<png>;... -P embed_images.cmake
# IMAGES lists the images smallest first.
set(arrays "")
set(entries "")
foreach(image IN LISTS IMAGES)
  string(REGEX MATCH "^([0-9]+)=(.+)$" matched "${image}")
  if(NOT matched)
    message(FATAL_ERROR "embed_images: '${image}' is not <side>=<file>")
  endif()
  set(side ${CMAKE_MATCH_1})
  file(READ "${CMAKE_MATCH_2}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "constexpr std::uint8_t kImage${side}[] = {\n    ${bytes}};\n")
  string(APPEND entries "    IconImage{${side}, kImage${side}},\n")
endforeach()

file(CONFIGURE OUTPUT "${OUTPUT}.new" @ONLY CONTENT [=[
// Generated from the icon group's PNG files by icons/embed_images.cmake; do not edit.
#include <cstdint>

#include "icon_images.hpp"

namespace vireo::gtk {
namespace {

@arrays@
constexpr IconImage kImages[] = {
@entries@};

}  // namespace

std::span<const IconImage> application_icon_images() {
  return kImages;
}

}  // namespace vireo::gtk
]=])
# Only a changed file is written, so that an unchanged one does not recompile.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
