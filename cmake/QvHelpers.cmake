# qv_library(NAME DIR dir [LINKS libs...])
# A static library of every .cpp directly in DIR, with platform/ and platform/api/ on its include
# path. A folder without sources is a mistake, not a library to leave out.
function(qv_library name)
  cmake_parse_arguments(ARG "" "DIR" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${name}: ${ARG_DIR} holds no .cpp file")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform
                                            ${PROJECT_SOURCE_DIR}/platform/api)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# qv_test(NAME SOURCES... LINKS libs...): one GoogleTest executable, its cases discovered by CTest.
function(qv_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# qv_check_layers(): the target qv_check_layers, part of every build, checks each include of the
# program, the platform and the tools against the layers its folder may see
# (cmake/check_layers.cmake); a forbidden include fails the build. It runs again whenever one of
# those files changes.
function(qv_check_layers)
  set(root ${PROJECT_SOURCE_DIR})
  file(GLOB_RECURSE checked CONFIGURE_DEPENDS ${root}/src/* ${root}/include/* ${root}/platform/*
       ${root}/tools/*)
  list(FILTER checked INCLUDE REGEX "\\.(cpp|cc|h|hpp|inc)$")
  set(stamp ${PROJECT_BINARY_DIR}/layers.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DQV_ROOT=${root} -DQV_STAMP=${stamp} -P
            ${root}/cmake/check_layers.cmake
    DEPENDS ${checked} ${root}/cmake/check_layers.cmake
    COMMENT "Checking every include against the layers"
    VERBATIM)
  add_custom_target(qv_check_layers ALL DEPENDS ${stamp})
endfunction()
