find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
velmora_benchmark(compiler_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compiler/compiler_bench.cpp
  LIBS script_compiler pack_writer platform_headless PkgConfig::LUA54)
