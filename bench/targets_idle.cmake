# The program idle in its real window: the processor time the demo's title screen and its first
# line (typed, waiting) take over ten seconds, beside the smallest SDL program that shows a
# streaming texture. Needs an X server; run it through tests/app/display/run_display_test.sh,
# which starts Xvfb with openbox.
if(TARGET velmora)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  add_executable(streaming_texture ${CMAKE_CURRENT_LIST_DIR}/idle/streaming_texture.cpp)
  target_link_libraries(streaming_texture PRIVATE PkgConfig::SDL2)
  velmora_benchmark(idle_window_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/idle/idle_window_bench.cpp
    LIBS)
  add_dependencies(idle_window_bench velmora demo_data streaming_texture)
  target_compile_definitions(idle_window_bench PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>"
                             VELMORA_STREAMING_TEXTURE="$<TARGET_FILE:streaming_texture>"
                             VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
  # The first line is reached through the display tests' X harness, built with the tests.
  if(TARGET x_window_harness)
    target_link_libraries(idle_window_bench PRIVATE x_window_harness)
    target_compile_definitions(idle_window_bench PRIVATE
      VELMORA_FIRST_LINE="${CMAKE_SOURCE_DIR}/tests/program/goldens/demo_first_line.png")
  endif()
endif()
