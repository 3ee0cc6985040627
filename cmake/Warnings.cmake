# Our own code builds without warnings; third-party headers come in as system includes.
function(wexly_warnings target)
  wexly_autogen_follows_sources(${target})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unknown-pragmas)
  if(WEXLY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Unity builds compile a library's files in batches, which is faster on few cores. The fuzz
# tree leaves them off, so that every file still compiles on its own there.
option(WEXLY_UNITY "Compile the domain libraries in unity batches" ON)
function(wexly_unity target)
  if(WEXLY_UNITY AND NOT WEXLY_FUZZ)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# Ninja's moc step only reruns for the headers it saw last time, so a new QObject header
# added to a globbed folder went unseen in an existing build directory. When a target's
# list of files changes, configuring removes its moc time stamp, which makes the step run.
function(wexly_autogen_follows_sources target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT sources OR NOT automoc)
    return()
  endif()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL "${sources}")
    file(WRITE ${list_file} "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
