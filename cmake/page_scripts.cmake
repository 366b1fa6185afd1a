# The framework's page scripts, embedded as std::string_view constants in namespace vireo::scripts
# (see framework/core/page_scripts.hpp and the opener plug-in's opener_scripts.cpp). The program's
# build and the fuzz targets' own project both generate them from this one list.

# velmora_embed_page_scripts(<output .cpp>)
# Adds the custom command that writes the constants' source to <output .cpp>; list the file among a
# target's sources to build it.
function(velmora_embed_page_scripts out)
  # Paths from the repository root: the folder above cmake/, in either project.
  cmake_path(GET CMAKE_CURRENT_FUNCTION_LIST_DIR PARENT_PATH root)
  set(entries
      "kBridgeTemplate=${root}/framework/js/bridge.js"
      "kHistoryKeys=${root}/framework/js/history-keys.js"
      "kOpenerLinkOpener=${root}/framework/plugins/opener/link-opener.js"
      "kOpenerPageApi=${root}/framework/plugins/opener/page-api.js")
  set(sources "")
  foreach(entry ${entries})
    string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
    list(APPEND sources ${path})
  endforeach()
  set(embed ${root}/tools/embed_text/embed_text.cmake)
  # The list goes to the script as one argument.
  string(REPLACE ";" "$<SEMICOLON>" entries_arg "${entries}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DNAMESPACE=vireo::scripts "-DENTRIES=${entries_arg}" -P ${embed}
    DEPENDS ${sources} ${embed}
    COMMENT "Embedding page scripts"
    VERBATIM)
endfunction()
