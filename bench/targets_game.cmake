# The demo run whole: start to the first frame beside reading its data and decoding its picture
# with libpng, and a full frame beside pixman composing it on white.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
find_package(PNG REQUIRED)
if(TARGET program)
  velmora_benchmark(demo_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/demo_bench.cpp
    LIBS program game engine_wiring platform_headless PkgConfig::PIXMAN PNG::PNG)
  add_dependencies(demo_bench demo_data)
  target_compile_definitions(demo_bench PRIVATE VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()
