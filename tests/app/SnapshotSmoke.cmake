# Starts the real executable on a project folder and waits for its window capture.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/project")
# The application gets folders of its own, never the person's.
foreach(folder home config data cache runtime)
  file(MAKE_DIRECTORY "${WORK}/${folder}")
endforeach()
file(CHMOD "${WORK}/runtime" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(ENV{HOME} "${WORK}/home")
set(ENV{XDG_CONFIG_HOME} "${WORK}/config")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
set(ENV{XDG_CACHE_HOME} "${WORK}/cache")
set(ENV{XDG_RUNTIME_DIR} "${WORK}/runtime")
set(shot "${WORK}/shot.png")
# The application keeps running after the capture, so the time limit ends it.
execute_process(
  COMMAND "${WEXLY}" --project "${WORK}/project/" --snapshot "${shot}" --snapshot-delay 0.5
  TIMEOUT 5
  RESULT_VARIABLE result)
if(NOT EXISTS "${shot}")
  message(FATAL_ERROR "no capture written (${result})")
endif()
file(SIZE "${shot}" size)
file(READ "${shot}" magic LIMIT 8 HEX)
if(size LESS 100 OR NOT magic STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "capture is not a PNG: ${size} bytes, ${magic}")
endif()
# A missing project folder opens a window too, without crashing.
execute_process(
  COMMAND "${WEXLY}" --project "${WORK}/missing" --snapshot "${WORK}/missing.png" --snapshot-delay 0.2
  TIMEOUT 4
  RESULT_VARIABLE result)
if(NOT EXISTS "${WORK}/missing.png")
  message(FATAL_ERROR "no capture for a missing project folder (${result})")
endif()
