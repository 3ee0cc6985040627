# Our own code builds without warnings; third-party headers come in as system includes.
function(wexly_warnings target)
  wexly_autogen_follows_sources(${target})
  wexly_unity(${target})
  wexly_sanitize(${target})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unknown-pragmas)
  # GCC's -Wextra has it, clang's not; CI builds with clang only.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wimplicit-fallthrough)
  endif()
  if(WEXLY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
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

# Unity builds compile a target's files in batches: the headers and the inline code they pull
# in are compiled once a batch instead of once a file, which on two cores is most of the build.
# A file whose file-local names clash with a neighbour's goes on its folder's wexly_unity_skip
# list and compiles on its own.
option(WEXLY_UNITY "Compile in unity batches" ON)
set(WEXLY_UNITY_BATCH 16 CACHE STRING "Files in one unity batch")
# Test and benchmark files compile at -O0, where reading GoogleTest's, Qt's and our headers is a
# large part of a batch; each keeps its cases in a namespace of its own, so twice as many files
# share those reads (a tenth less processor time for the test binaries). The libraries keep 16:
# at -O1 a larger batch cost the views more than it saved, and their files' file-local helpers
# may share names.
set(WEXLY_UNITY_EXECUTABLE_BATCH 32 CACHE STRING "Files in one unity batch of a test or benchmark executable")
function(wexly_unity target)
  if(WEXLY_UNITY)
    get_target_property(type ${target} TYPE)
    set(batch ${WEXLY_UNITY_BATCH})
    if(type STREQUAL "EXECUTABLE")
      set(batch ${WEXLY_UNITY_EXECUTABLE_BATCH})
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # GCC takes a batch's files for headers and warns of every test fixture in an anonymous
    # namespace; a build without batches still checks this.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Marks files of the calling folder, given relative to it, as compiled on their own.
function(wexly_unity_skip)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
