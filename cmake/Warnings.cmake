# Our own code builds without warnings; third-party headers come in as system includes.
function(wexly_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unknown-pragmas)
  if(WEXLY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
