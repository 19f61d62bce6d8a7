find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
velmora_benchmark(expression_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/expressions/expression_bench.cpp
    ${CMAKE_SOURCE_DIR}/tests/script/values/expression_test_scope.cpp
  LIBS script_values platform_headless PkgConfig::LUA54)
