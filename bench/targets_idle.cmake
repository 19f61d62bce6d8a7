# The program idle in its real window: the processor time the demo's title screen takes over
# ten seconds, beside the most an idle program should take. Needs an X server; run it through
# tests/app/display/run_display_test.sh, which starts Xvfb with openbox.
if(TARGET velmora)
  velmora_benchmark(idle_window_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/idle/idle_window_bench.cpp
    LIBS)
  add_dependencies(idle_window_bench velmora demo_data)
  target_compile_definitions(idle_window_bench PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>"
                             VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()
