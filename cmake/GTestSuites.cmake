# Run by CTest as it starts (see wexly_test_suites): one CTest entry per test suite of a test
# binary. Each entry starts the binary once for all of its suite's tests, since starting an
# instrumented binary costs more than most tests do.
execute_process(COMMAND "${binary}" --gtest_list_tests
                WORKING_DIRECTORY "${directory}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  # The binary is missing or broken: one entry that fails and says so.
  add_test("${target}_NOT_LISTED" "${binary}" --gtest_list_tests)
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends with its dot, maybe with a comment after.
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    # A suite name another binary has too is told apart by its binary.
    set(entry "${suite}")
    list(FIND wexly_listed_suites "${entry}" taken)
    if(NOT taken EQUAL -1)
      set(entry "${target}:${suite}")
    endif()
    list(APPEND wexly_listed_suites "${entry}")
    add_test("${entry}" "${binary}" "--gtest_filter=${suite}.*")
    # CTest's slots are half a core: a suite keeps its core busy, while an end-to-end row
    # (one slot) spends most of its time waiting for the application it drives.
    set_tests_properties("${entry}" PROPERTIES WORKING_DIRECTORY "${directory}"
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen" PROCESSORS 2)
  endif()
endforeach()
