# Scripts running on a script thread beside Lua 5.4 running the same loops and function. The
# scope is the tests' stage-like scope over a node root, compiled in from tests/support.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
velmora_benchmark(script_thread_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/script/script_thread_bench.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/script_packs.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/fake_wait_actions.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/note_command.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/script_test_scope.cpp
  LIBS actions decor_core script_compiler pack_writer platform_headless PkgConfig::LUA54)
