# Vendored C and C++ sources (a parser runtime, generated grammars): each is one static library,
# compiled at -O2 without debug information, without our warnings and without the sanitizers in
# every tree and configuration, so ccache serves one compile of it to every build of the tree
# (CI, the fuzz targets and the tests all link the same objects) and a library added later
# costs its own compile only. Our targets link it as they link any other; its headers come in
# as system headers.
#
#   wexly_third_party_library(name SOURCES file... [INCLUDES dir...] [DEFINES NAME=value...]
#                             [C_STANDARD 11])
#
# Call it from a CMakeLists.txt under third_party/ (third_party/<package>/CMakeLists.txt is
# picked up by itself); paths are relative to that folder, as in add_library.
function(wexly_third_party_library name)
  cmake_parse_arguments(ARG "" "C_STANDARD" "SOURCES;INCLUDES;DEFINES" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "wexly_third_party_library(${name}): no SOURCES")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} SYSTEM PUBLIC ${ARG_INCLUDES})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  if(ARG_C_STANDARD)
    set_target_properties(${name} PROPERTIES C_STANDARD ${ARG_C_STANDARD})
  endif()
  # Given after the configuration's flags, these win over them: the same objects in every tree.
  # A crash inside one still shows its function names (symbols stay); -w since its warnings are
  # its authors' to mend.
  target_compile_options(${name} PRIVATE -O2 -g0 -w)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()
