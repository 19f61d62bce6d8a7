# Helpers shared by the subsystem, test, benchmark and fuzz folders.

# velmora_test(NAME SOURCES a.cpp b.cpp LIBS foundation ...)
# One GoogleTest program with the shared main and the helpers of tests/support/ (included as
# "tests/support/..."); its cases are discovered when ctest runs, not at build time.
function(velmora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmora_test_main velmora_test_support GTest::gtest
                                        GTest::gmock)
  target_compile_definitions(${name} PRIVATE VELMORA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# velmora_benchmark(NAME SOURCES a.cpp LIBS raster ...)
function(velmora_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# velmora_fuzzer(NAME SOURCES a.cpp LIBS foundation ...)
function(velmora_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
