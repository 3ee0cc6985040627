# The file-icon set, pinned in third_party/file-icons (installed by scripts/setup with npm ci;
# installed here once when a tree lacks it). Only the icons the application names are
# bundled, each as the resource ":/fi-NAME.svg", with the set's licence.
set(file_icon_dir ${PROJECT_SOURCE_DIR}/third_party/file-icons)
set(file_icon_package ${file_icon_dir}/node_modules/material-icon-theme)
if(NOT EXISTS ${file_icon_package}/package.json)
  find_program(WEXLY_NPM npm REQUIRED)
  message(STATUS "Installing the file-icon set in ${file_icon_dir}")
  execute_process(COMMAND ${WEXLY_NPM} ci --ignore-scripts --no-audit --no-fund
    WORKING_DIRECTORY ${file_icon_dir} RESULT_VARIABLE npm_status)
  if(NOT npm_status EQUAL 0)
    message(FATAL_ERROR "The file-icon set is not installed: run scripts/setup")
  endif()
endif()

set(file_icon_names
  nodejs lock docker git tune settings makefile cmake eslint prettier tsconfig next vite tailwindcss
  readme swift typescript javascript react react_ts html css sass json markdown python yaml toml go
  rust java kotlin c cpp h ruby php console image svg pdf xml vue svelte lua astro prisma graphql
  csharp dart elixir haskell scala zig ocaml perl julia r terraform gradle powershell database table
  log zip font video audio document)

set(file_icon_out ${CMAKE_CURRENT_BINARY_DIR}/file-icons)
set(file_icon_files)
foreach(name IN LISTS file_icon_names)
  set(source ${file_icon_package}/icons/${name}.svg)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "The file-icon set has no icon ${name}")
  endif()
  configure_file(${source} ${file_icon_out}/fi-${name}.svg COPYONLY)
  list(APPEND file_icon_files ${file_icon_out}/fi-${name}.svg)
endforeach()
configure_file(${file_icon_package}/LICENSE ${file_icon_out}/FileIcons.LICENSE COPYONLY)

qt_add_resources(wexly_ui wexly_file_icons
  PREFIX "/"
  BASE ${file_icon_out}
  FILES ${file_icon_files} ${file_icon_out}/FileIcons.LICENSE)
