# Our own code builds without warnings; third-party headers come in as system includes.
function(wexly_warnings target)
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
