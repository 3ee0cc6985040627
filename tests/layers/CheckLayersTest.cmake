# cmake -DCHECKER=<CheckLayers.cmake> -DDOMAIN_FOLDERS=<a,b,...> -DUI_FOLDERS=<a,b,...> -DWORK=<dir> -P CheckLayersTest.cmake
#
# Runs the layer check over small trees with the build's own orders: a planted include that
# points up fails it with the pair named, one that points down passes, and a place kept for a
# folder still to come costs nothing.
cmake_minimum_required(VERSION 3.25)

# Commas stand for the lists' semicolons, which a test's command line would split at.
string(REPLACE "," ";" DOMAIN_FOLDERS "${DOMAIN_FOLDERS}")
string(REPLACE "," ";" UI_FOLDERS "${UI_FOLDERS}")

# Writes `files` (path, then its one include, or "-" for none) into a fresh tree and runs the
# check on it; `expect` is PASS or a text the failure must contain.
function(check_tree name expect)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  set(entries ${ARGN})
  list(LENGTH entries count)
  math(EXPR last "${count} - 1")
  foreach(index RANGE 0 ${last} 2)
    math(EXPR next "${index} + 1")
    list(GET entries ${index} path)
    list(GET entries ${next} include)
    if(include STREQUAL "-")
      file(WRITE ${root}/src/${path} "#pragma once\n")
    else()
      file(WRITE ${root}/src/${path} "#include \"${include}\"\n")
    endif()
  endforeach()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root}/src "-DDOMAIN_FOLDERS=${DOMAIN_FOLDERS}" "-DUI_FOLDERS=${UI_FOLDERS}"
            -DSTAMP=${root}/checked -P ${CHECKER}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expect STREQUAL "PASS")
    if(NOT result EQUAL 0 OR NOT EXISTS ${root}/checked)
      message(FATAL_ERROR "${name}: the check failed on a tree whose includes point down:\n${output}")
    endif()
  else()
    if(result EQUAL 0 OR EXISTS ${root}/checked)
      message(FATAL_ERROR "${name}: the check passed a tree with an include that points up")
    endif()
    # CMake wraps the message; compare with every run of white space as one space.
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
    string(FIND "${flat}" "${expect}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${name}: the failure does not say \"${expect}\":\n${output}")
    endif()
  endif()
endfunction()

# The orders this build checks against must put these folders in this order for the cases.
foreach(pair "platform;design" "canvas;chrome" "nodes;stage" "settings;project")
  list(GET pair 0 low)
  list(GET pair 1 high)
  list(FIND UI_FOLDERS ${low} low_rank)
  list(FIND UI_FOLDERS ${high} high_rank)
  if(low_rank LESS 0 OR high_rank LESS 0 OR NOT low_rank LESS high_rank)
    message(FATAL_ERROR "the ui order no longer puts ${low} below ${high}: ${UI_FOLDERS}")
  endif()
endforeach()

# A ui folder including one later in the order fails, naming the file, the header and both folders.
check_tree(ui_up "src/ui/canvas/Planted.cpp: includes \"ui/chrome/ChromeLayers.h\": ui folder canvas may include only folders below it, not chrome"
  ui/chrome/ChromeLayers.h -
  ui/canvas/Planted.cpp ui/chrome/ChromeLayers.h)
check_tree(ui_up_from_the_bottom "ui folder platform may include only folders below it, not design"
  ui/design/Theme.h -
  ui/platform/SymbolIcon.cpp ui/design/Theme.h)
check_tree(ui_settings_up_to_the_project_window "ui folder settings may include only folders below it, not project"
  ui/project/ProjectWindow.h -
  ui/settings/ProjectFrontmost.cpp ui/project/ProjectWindow.h)
# Down the order, inside a folder and down the layers pass.
check_tree(ui_down PASS
  ui/canvas/CanvasLayer.h -
  ui/chrome/ChromeLayers.h ui/canvas/CanvasLayer.h
  ui/chrome/ChromeLayers.cpp ui/chrome/ChromeLayers.h
  ui/stage/StageLayers.cpp ui/chrome/ChromeLayers.h
  ui/project/ProjectWindowParts.cpp ui/stage/StageLayers.h
  ui/stage/StageLayers.h -
  models/board/BoardModel.h -
  ui/nodes/NodeView.cpp models/board/BoardModel.h)
# A folder not in the order includes nothing of its neighbours.
check_tree(ui_unplaced "ui folder unplaced may include only folders below it, not design"
  ui/design/Theme.h -
  ui/unplaced/View.cpp ui/design/Theme.h)
# The domain's bands keep their check.
check_tree(domain_up "domain folder core may include only folders below it, not board"
  domain/board/Board.h -
  domain/core/Planted.cpp domain/board/Board.h)
check_tree(domain_down PASS
  domain/core/Uuid.h -
  domain/board/Board.h domain/core/Uuid.h)
# Between layers: the views are above the models.
check_tree(layer_up "includes \"ui/design/Theme.h\" of ui, a layer above models"
  ui/design/Theme.h -
  models/board/Planted.cpp ui/design/Theme.h)
# The languages sit between the domain and the services.
check_tree(languages_up "includes \"services/lsp/DocumentLanguage.h\" of services, a layer above languages"
  services/lsp/DocumentLanguage.h -
  languages/Planted.cpp services/lsp/DocumentLanguage.h)
check_tree(languages_down PASS
  domain/core/Uuid.h -
  languages/CodeLanguage.h domain/core/Uuid.h
  services/lsp/DocumentLanguage.h languages/CodeLanguage.h)

# An order naming something that is not a folder (words of a command left inside the list)
# fails before any include is read, naming the word.
set(root ${WORK}/not_a_folder)
file(REMOVE_RECURSE ${root})
file(WRITE ${root}/src/ui/design/Theme.h "#pragma once\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root}/src "-DDOMAIN_FOLDERS=${DOMAIN_FOLDERS}"
          "-DUI_FOLDERS=${UI_FOLDERS};target_sources(wexly_ui" -DSTAMP=${root}/checked -P ${CHECKER}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
if(result EQUAL 0 OR EXISTS ${root}/checked)
  message(FATAL_ERROR "not_a_folder: the check passed an order naming target_sources(wexly_ui")
endif()
string(FIND "${flat}" "names \"target_sources(wexly_ui\", which is not a folder name" at)
if(at LESS 0)
  message(FATAL_ERROR "not_a_folder: the failure does not name the word:\n${output}")
endif()
