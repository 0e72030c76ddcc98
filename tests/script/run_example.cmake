# Runs one operator script and compares its transcript (standard output) with the expected one.
#   cmake -DQUORVEL=exe -DRUNNER=tools/run-example.sh -DSCRIPT=x.script -DTRANSCRIPT=x.transcript
#         -DACTUAL=out -P run_example.cmake
# The script runs through tools/run-example.sh, which reads its first line `# args: OPTIONS...`,
# so the test, the documents and a recorded transcript all take the options from the one
# runner. The source line in an error report (`Line=N`) is not compared: a comment added above
# a reporting statement moves it, and the program tests check the lines themselves.
foreach(var QUORVEL RUNNER SCRIPT TRANSCRIPT ACTUAL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_example.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT EXISTS ${TRANSCRIPT})
  message(FATAL_ERROR "${SCRIPT}: its transcript ${TRANSCRIPT} is missing")
endif()

execute_process(COMMAND bash ${RUNNER} --quorvel ${QUORVEL} ${SCRIPT}
                OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
file(READ ${TRANSCRIPT} expected)
string(REGEX REPLACE "Line=[0-9]+" "Line=N" actual_compared "${actual}")
string(REGEX REPLACE "Line=[0-9]+" "Line=N" expected_compared "${expected}")
if(actual_compared STREQUAL expected_compared)
  return()
endif()

file(WRITE ${ACTUAL} "${actual}")
message("${SCRIPT}: the transcript differs (exit status ${status}); actual output in ${ACTUAL}")
if(errors)
  message("standard error:\n${errors}")
endif()
find_program(diff_tool diff)
if(diff_tool)
  execute_process(COMMAND ${diff_tool} -u ${TRANSCRIPT} ${ACTUAL})
else()
  message("expected:\n${expected}\nactual:\n${actual}")
endif()
message(FATAL_ERROR "golden transcript mismatch")
