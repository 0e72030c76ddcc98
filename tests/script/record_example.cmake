# tools/run-example.sh --record writes the transcript its test compares: a copy of an example
# whose `# args:` line makes its failures is recorded beside itself and must equal the golden
# transcript, so a transcript recorded as the documents say has the script's options.
#   cmake -DQUORVEL=exe -DRUNNER=tools/run-example.sh -DEXAMPLE=examples/x.script -DWORK=dir
#         -P record_example.cmake
foreach(var QUORVEL RUNNER EXAMPLE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "record_example.cmake needs -D${var}=...")
  endif()
endforeach()
get_filename_component(name ${EXAMPLE} NAME_WLE)
get_filename_component(dir ${EXAMPLE} DIRECTORY)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${EXAMPLE} DESTINATION ${WORK})
execute_process(COMMAND bash ${RUNNER} --quorvel ${QUORVEL} --record ${WORK}/${name}.script
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "run-example.sh --record ended with ${status}:\n${errors}")
endif()
file(READ ${WORK}/${name}.transcript recorded)
file(READ ${dir}/${name}.transcript expected)
string(REGEX REPLACE "Line=[0-9]+" "Line=N" recorded "${recorded}")
string(REGEX REPLACE "Line=[0-9]+" "Line=N" expected "${expected}")
if(NOT recorded STREQUAL expected)
  message(FATAL_ERROR "the recorded ${WORK}/${name}.transcript differs from ${dir}/${name}.transcript")
endif()
file(GLOB left ${WORK}/*)
list(LENGTH left count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "--record left files beside the transcript: ${left}")
endif()
file(REMOVE_RECURSE ${WORK})
