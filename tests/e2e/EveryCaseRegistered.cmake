# Fails when the runner lists a case that has no CTest rows, or the rows name a case it lacks.
execute_process(COMMAND ${RUNNER} ${WEXLY} --list OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "e2e_runner --list failed: ${status}")
endif()
file(READ ${REGISTERED} registered)
if(NOT listed STREQUAL registered)
  message(FATAL_ERROR "the rows registered differ from the runner's cases:\nregistered:\n${registered}\nlisted:\n${listed}")
endif()
