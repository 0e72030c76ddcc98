# Runs one operator script and compares its transcript (standard output) with the expected one.
#   cmake -DQUORVEL=exe -DSCRIPT=x.script -DTRANSCRIPT=x.transcript -DACTUAL=out -P run_example.cmake
# A first line `# args: OPTIONS...` gives extra launcher options. The source line in an error
# report (`Line=N`) is not compared: a comment added above a reporting statement moves it, and
# the program tests check the lines themselves.
foreach(var QUORVEL SCRIPT TRANSCRIPT ACTUAL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_example.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT EXISTS ${TRANSCRIPT})
  message(FATAL_ERROR "${SCRIPT}: its transcript ${TRANSCRIPT} is missing")
endif()

file(READ ${SCRIPT} script_text)
set(args "")
if(script_text MATCHES "^# args:([^\n]*)")
  separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()

execute_process(COMMAND ${QUORVEL} --script ${SCRIPT} ${args}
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
