# One static library per layer, sources picked up from its folder, so that
# adding a class does not mean editing the build.
function(tyke_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;RESOURCES" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(${name} STATIC ${_src} ${ARG_RESOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test program per test folder; every TEST in it becomes a ctest case.
function(tyke_test_folder name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tyke_test_support GTest::gtest)
  # the shared main lives in the support library; keep it from being dropped
  target_link_options(${name} PRIVATE -Wl,--whole-archive $<TARGET_FILE:tyke_test_support> -Wl,--no-whole-archive)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # One variable only: a ';' in the value would split the property list.
  # Cases that need a PostgreSQL server ("Postgres", "Pg", "ServerConnection" or
  # "TwoDesks" or "SmsServer" in their names) share the run's throw-away cluster (fixture pgcluster,
  # tests/CMakeLists.txt); any other case that asks for one starts its own.
  set(_server_cases "*Postgres*:*Pg*:*ServerConnection*:*TwoDesks*:*SmsServer*")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-${_server_cases}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "${_server_cases}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" FIXTURES_REQUIRED pgcluster)
endfunction()
