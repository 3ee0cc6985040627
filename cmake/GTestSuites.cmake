# Run by CTest as it starts (see wexly_test_binary): the test suites of a test binary, a few to
# a CTest entry. Each entry starts the binary once for its suites' tests, since starting an
# instrumented binary (and its first fonts, styles and windows) costs more than most tests do;
# the test main delivers what each test leaves queued before the next one starts. An entry is
# named by its suites, so `ctest -R Suite` still finds a suite. A binary made with ONE_PROCESS
# runs all of its suites in one entry.
if(NOT suites_an_entry)
  set(suites_an_entry 8)
endif()
# What each slow suite took in a run on two cores (tests/TestCosts.txt): CTest starts the
# costliest entries first, and the tests of a suite of 30 s or more are entries of their own,
# so that no long suite starts last and keeps the run waiting for it alone. A clean clone has
# no timings of its own runs, which is where this matters.
set(long_suite 30)
include("${CMAKE_CURRENT_LIST_DIR}/TestCosts.cmake")
if(costs_file)
  wexly_read_test_costs("${costs_file}")
endif()
execute_process(COMMAND "${binary}" --gtest_list_tests
                WORKING_DIRECTORY "${directory}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  # The binary is missing or broken: one entry that fails and says so.
  add_test("${target}_NOT_LISTED" "${binary}" --gtest_list_tests)
  return()
endif()

function(wexly_add_suites_entry)
  if(NOT group_names)
    return()
  endif()
  list(JOIN group_names ", " entry)
  list(JOIN group_filters ":" filter)
  add_test("${entry}" "${binary}" "--gtest_filter=${filter}")
  # CTest's slots are half a core: a suite keeps its core busy, while an end-to-end row
  # (one slot) spends most of its time waiting for the application it drives.
  set_tests_properties("${entry}" PROPERTIES WORKING_DIRECTORY "${directory}"
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen" PROCESSORS 2 COST ${group_cost})
endfunction()

# A suite's cost in seconds: its line in the table, or one.
function(wexly_suite_cost suite out)
  if(DEFINED "cost_of_${suite}")
    set(${out} "${cost_of_${suite}}" PARENT_SCOPE)
  else()
    set(${out} 1 PARENT_SCOPE)
  endif()
endfunction()

# A long suite's tests, each an entry of its own, once all of them are listed.
function(wexly_add_long_suite)
  if(NOT long_name)
    return()
  endif()
  list(LENGTH long_tests tests)
  foreach(test IN LISTS long_tests)
    set(group_names "${long_name}.${test}")
    set(group_filters "${long_suite_filter}.${test}")
    if(DEFINED "cost_of_${long_suite_filter}.${test}")
      set(group_cost "${cost_of_${long_suite_filter}.${test}}")
    else()
      math(EXPR group_cost "${long_cost} / ${tests} + 1")
    endif()
    wexly_add_suites_entry()
  endforeach()
endfunction()

string(REPLACE "\n" ";" lines "${listing}")
set(group_names "")
set(group_filters "")
set(group_cost 0)
set(long_name "")
foreach(line IN LISTS lines)
  # A test of a long suite: an indented name, maybe with a comment after.
  if(long_name AND line MATCHES "^  ([^ #]+)")
    set(test "${CMAKE_MATCH_1}")
    if(NOT test MATCHES "^DISABLED_")
      list(APPEND long_tests "${test}")
    endif()
    continue()
  endif()
  # A suite's line starts in the first column and ends with its dot, maybe with a comment after.
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    wexly_add_long_suite()
    set(long_name "")
    if(suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    # A suite name another binary has too is told apart by its binary.
    set(name "${suite}")
    list(FIND wexly_listed_suites "${name}" taken)
    if(NOT taken EQUAL -1)
      set(name "${target}:${suite}")
    endif()
    list(APPEND wexly_listed_suites "${suite}")
    wexly_suite_cost("${suite}" cost)
    if(suites_an_entry LESS 100000 AND cost GREATER_EQUAL long_suite)
      # A long suite's tests go alone, side by side; the entry it would have joined goes on.
      set(long_name "${name}")
      set(long_suite_filter "${suite}")
      set(long_cost ${cost})
      set(long_tests "")
      continue()
    endif()
    list(APPEND group_names "${name}")
    list(APPEND group_filters "${suite}.*")
    math(EXPR group_cost "${group_cost} + ${cost}")
    list(LENGTH group_names count)
    if(count EQUAL suites_an_entry)
      wexly_add_suites_entry()
      set(group_names "")
      set(group_filters "")
      set(group_cost 0)
    endif()
  endif()
endforeach()
wexly_add_long_suite()
wexly_add_suites_entry()
