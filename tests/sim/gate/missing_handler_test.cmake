# A driver that lacks a handler does not compile, and the compiler's message names the function
# by its code and name in a few lines. Run with -DQV_CXX=... -DQV_SOURCE=... -DQV_NAMES=ON|OFF
# (OFF for a compiler that prints the message's characters as numbers).
execute_process(
  COMMAND ${QV_CXX} -std=c++20 -fsyntax-only -I${QV_SOURCE}/platform -I${QV_SOURCE}/platform/api
          ${QV_SOURCE}/tests/sim/gate/missing_handler.cpp
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a driver without its 72h handler compiled")
endif()
if(QV_NAMES AND NOT err MATCHES "no handler for 72h ASYNC_GETCOMMEVENT")
  message(FATAL_ERROR "the message does not name 72h ASYNC_GETCOMMEVENT:\n${err}")
endif()
string(REGEX MATCHALL "\n" lines "${err}")
list(LENGTH lines count)
if(count GREATER 30)
  message(FATAL_ERROR "the message has ${count} lines:\n${err}")
endif()
