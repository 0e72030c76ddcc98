# Configures the tree as a user would, with GoogleTest hidden, and checks what that build makes:
#   cmake -DQV_SOURCE=top -DQV_WORK=dir -P plain_build_test.cmake
foreach(var QV_SOURCE QV_WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "plain_build_test.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${QV_WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${QV_SOURCE} -B ${QV_WORK} -G Ninja -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a plain Release configuration fails without GoogleTest:\n${out}\n${err}")
endif()
if(NOT out MATCHES "GoogleTest not found: the tests are off")
  message(FATAL_ERROR "the configuration does not say that the tests are off:\n${out}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${QV_WORK} --target help
                OUTPUT_VARIABLE targets RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT targets MATCHES "(^|\n)quorvel:")
  message(FATAL_ERROR "no quorvel executable in a build without GoogleTest:\n${targets}")
endif()
if(targets MATCHES "_tests:")
  message(FATAL_ERROR "a build without GoogleTest still has test executables:\n${targets}")
endif()

file(READ ${QV_WORK}/compile_commands.json commands)
if(NOT commands MATCHES " -O3 ")
  message(FATAL_ERROR "a Release build does not compile at -O3")
endif()
if(commands MATCHES "-Werror")
  message(FATAL_ERROR "a user's plain build makes warnings errors")
endif()
file(REMOVE_RECURSE ${QV_WORK})
