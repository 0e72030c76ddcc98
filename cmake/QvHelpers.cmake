# qv_library(NAME DIR dir [LINKS libs...])
# A static library of every .cpp directly in DIR (an interface library while DIR has none),
# with platform/ and platform/api/ on its include path.
function(qv_library name)
  cmake_parse_arguments(ARG "" "DIR" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform
                                              ${PROJECT_SOURCE_DIR}/platform/api)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/platform
                                                 ${PROJECT_SOURCE_DIR}/platform/api)
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# qv_test(NAME SOURCES... LINKS libs...): one GoogleTest executable, its cases discovered by CTest.
function(qv_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
