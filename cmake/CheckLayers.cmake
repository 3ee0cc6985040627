# cmake -DSOURCE_DIR=<src> -DDOMAIN_FOLDERS=<a;b;...> -DUI_FOLDERS=<a;b;...> -DSTAMP=<file> -P CheckLayers.cmake
#
# Keeps includes pointing down, read from the path every include starts with (its layer):
# a layer includes only itself and the layers below it
# (domain < languages < services < models < ui < app), and inside the domain and the ui a folder includes
# only itself and the folders listed before it (lowest first). A listed folder that does not
# exist yet is a place kept for it. Fails with every offending line.
cmake_minimum_required(VERSION 3.25)

set(layers domain languages services models ui app)
# The layers whose folders are ordered, and their orders.
set(ordered_layers domain ui)
set(domain_order ${DOMAIN_FOLDERS})
set(ui_order ${UI_FOLDERS})
set(violations "")

# Every name of an order is a folder's name: words a list picked up by mistake (a command
# left inside it) would otherwise stand as folders that never come.
foreach(layer ${ordered_layers})
  foreach(name ${${layer}_order})
    if(NOT name MATCHES "^[a-z][a-z0-9]*$")
      message(FATAL_ERROR "the ${layer} order names \"${name}\", which is not a folder name (lower-case letters and digits only)")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(file ${files})
  string(REPLACE "/" ";" parts ${file})
  list(GET parts 0 layer)
  list(FIND layers ${layer} layer_rank)
  if(layer_rank LESS 0)
    continue()
  endif()
  set(folder "")
  set(folder_rank -1)
  list(LENGTH parts depth)
  if(layer IN_LIST ordered_layers AND depth GREATER 2)
    list(GET parts 1 folder)
    list(FIND ${layer}_order ${folder} folder_rank)
  endif()
  get_filename_component(file_dir ${SOURCE_DIR}/${file} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    # Every include of our own names its layer first; anything else is a library's or generated.
    string(REGEX MATCH "^[^/]+" found "${header}")
    list(FIND layers "${found}" found_rank)
    if(found_rank LESS 0)
      if(EXISTS ${file_dir}/${header})
        list(APPEND violations "src/${file}: includes \"${header}\" without the layer it lies in")
      endif()
      continue()
    endif()
    if(found_rank GREATER layer_rank)
      list(APPEND violations "src/${file}: includes \"${header}\" of ${found}, a layer above ${layer}")
      continue()
    endif()
    if(layer IN_LIST ordered_layers AND found STREQUAL layer)
      string(REGEX REPLACE "^${layer}/([^/]+)/.*" "\\1" target_folder "${header}")
      if(target_folder STREQUAL folder)
        continue()
      endif()
      list(FIND ${layer}_order ${target_folder} target_rank)
      if(folder_rank LESS 0 OR target_rank LESS 0 OR NOT target_rank LESS folder_rank)
        list(JOIN ${layer}_order " < " folder_order)
        list(APPEND violations
             "src/${file}: includes \"${header}\": ${layer} folder ${folder} may include only folders below it, not ${target_folder} (order: ${folder_order})")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes that point up:\n${text}")
endif()
file(TOUCH ${STAMP})
