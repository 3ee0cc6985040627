# Run by CTest as it starts (see wexly_test_binary): the test suites of a test binary, a few to
# a CTest entry. Each entry starts the binary once for its suites' tests, since starting an
# instrumented binary (and its first fonts, styles and windows) costs more than most tests do;
# the test main delivers what each test leaves queued before the next one starts. An entry is
# named by its suites, so `ctest -R Suite` still finds a suite. A binary made with ONE_PROCESS
# runs all of its suites in one entry.
if(NOT suites_an_entry)
  set(suites_an_entry 8)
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
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen" PROCESSORS 2)
endfunction()

string(REPLACE "\n" ";" lines "${listing}")
set(group_names "")
set(group_filters "")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends with its dot, maybe with a comment after.
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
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
    list(APPEND group_names "${name}")
    list(APPEND group_filters "${suite}.*")
    list(LENGTH group_names count)
    if(count EQUAL suites_an_entry)
      wexly_add_suites_entry()
      set(group_names "")
      set(group_filters "")
    endif()
  endif()
endforeach()
wexly_add_suites_entry()
