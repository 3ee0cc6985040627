# cmake -DSCRIPT=<scripts/run> -DWORK=<dir> -P RunScriptTest.cmake
#
# Runs scripts/run from a folder outside its checkout, as a person does, in a copy of the
# checkout whose setup, cmake and program only write down how they were called: help builds
# nothing, an option in the folder's place is refused, and a relative folder is the caller's.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
set(checkout "${WORK}/checkout")
set(caller "${WORK}/caller")
set(calls "${WORK}/calls.txt")
file(MAKE_DIRECTORY "${checkout}/scripts" "${checkout}/build/src/app" "${WORK}/bin" "${caller}" "${WORK}/home")
file(COPY_FILE "${SCRIPT}" "${checkout}/scripts/run")

function(stub path text)
  file(WRITE "${path}" "#!/usr/bin/env bash\n${text}\n")
  file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
stub("${checkout}/scripts/setup" "echo setup >> '${calls}'")
stub("${WORK}/bin/cmake" "echo cmake \"$*\" >> '${calls}'")
stub("${checkout}/build/src/app/wexly" "{ echo \"wexly in $PWD\"; printf '[%s]\\n' \"$@\"; } >> '${calls}'")

set(ENV{PATH} "${WORK}/bin:$ENV{PATH}")
set(ENV{HOME} "${WORK}/home")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
# The program is started directly, not under a display server of its own.
set(ENV{QT_QPA_PLATFORM} "offscreen")

# Runs the script from the caller's folder with the given arguments.
function(run)
  file(REMOVE "${calls}")
  execute_process(
    COMMAND bash "${checkout}/scripts/run" ${ARGN}
    WORKING_DIRECTORY "${caller}"
    TIMEOUT 30
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  set(made "")
  if(EXISTS "${calls}")
    file(READ "${calls}" made)
  endif()
  set(result "${result}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
  set(made "${made}" PARENT_SCOPE)
endfunction()

function(expect_nothing_built name)
  if(NOT made STREQUAL "")
    message(FATAL_ERROR "${name}: the script went on to build and start the program:\n${made}")
  endif()
  file(GLOB strays "${checkout}/-*" "${caller}/-*")
  if(strays)
    message(FATAL_ERROR "${name}: a folder was made for an option: ${strays}")
  endif()
endfunction()

foreach(help --help -h)
  run(${help})
  if(NOT result EQUAL 0 OR NOT output MATCHES "Usage: scripts/run \\[PROJECT_DIR")
    message(FATAL_ERROR "${help}: no usage (status ${result}):\n${output}${errors}")
  endif()
  expect_nothing_built(${help})
endforeach()

run(--projct)
if(NOT result EQUAL 2 OR NOT errors MATCHES "unknown option --projct")
  message(FATAL_ERROR "--projct: not refused by name (status ${result}):\n${output}${errors}")
endif()
expect_nothing_built(--projct)

# Runs the script with the arguments after `name` and `folder` and checks that it built and
# started the program in the checkout on `folder`, followed by `passed`.
function(expect_started name folder passed)
  run(${ARGN})
  if(NOT result EQUAL 0 OR NOT made MATCHES "^setup\ncmake [^\n]*\ncmake --build build [^\n]*\nwexly in ")
    message(FATAL_ERROR "${name}: not built and started (status ${result}):\n${made}${errors}")
  endif()
  string(REGEX REPLACE "^.*(wexly in )" "\\1" started "${made}")
  set(expected "wexly in ${checkout}\n[--project]\n[${folder}]\n")
  foreach(argument IN LISTS passed)
    string(APPEND expected "[${argument}]\n")
  endforeach()
  if(NOT started STREQUAL expected)
    message(FATAL_ERROR "${name}: the program got\n${started}instead of\n${expected}")
  endif()
endfunction()

# A relative folder is the caller's, and what follows it goes to the program as it is; an
# absolute one stays as it is; none opens the sample project, made for it.
expect_started(relative "${caller}/mine/board" "--snapshot;a b.png" mine/board --snapshot "a b.png")
expect_started(absolute "${WORK}/elsewhere" "" "${WORK}/elsewhere")
expect_started(none "${WORK}/data/wexly-sample/サンプル" "")
if(NOT IS_DIRECTORY "${WORK}/data/wexly-sample/サンプル")
  message(FATAL_ERROR "none: the sample project's folder was not made")
endif()
