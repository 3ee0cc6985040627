# Reads tests/TestCosts.txt ("name seconds" a line, # for comments): sets cost_of_<name> in the
# caller's scope for each line. Both the suites' entries (at CTest's start) and the end-to-end
# rows (at configure time) read it.
macro(wexly_read_test_costs costs_file)
  if(EXISTS "${costs_file}")
    file(STRINGS "${costs_file}" cost_lines REGEX "^[^#]")
    foreach(cost_line IN LISTS cost_lines)
      if(cost_line MATCHES "^([^ ]+) +([0-9.]+)$")
        set("cost_of_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()
endmacro()
