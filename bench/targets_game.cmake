# The demo run whole: start to the first frame beside reading its data and decoding its picture
# with libpng, a full frame beside pixman composing it on white, the scene's heaviest frame
# beside pixman composing its layers, each screen from its command to its first frame, and the
# recorded play replayed against real time.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
find_package(PNG REQUIRED)
if(TARGET program)
  velmora_benchmark(demo_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/demo_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/game/demo_screens.cpp
    LIBS program game engine_wiring platform_headless pack_writer text_converter bench_plays
         PkgConfig::PIXMAN PNG::PNG)
  add_dependencies(demo_bench demo_data)
  target_compile_definitions(demo_bench PRIVATE
    VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}"
    VELMORA_BENCH_GAME_SOURCE="${CMAKE_CURRENT_LIST_DIR}/game"
    VELMORA_RECORDED_PLAY="${PROJECT_SOURCE_DIR}/tests/program/goldens/demo_run.rec")
endif()

# Start to first frame as a player waits for it: the real program started 20 times, beside
# starting a program that only decodes the logo with libpng.
if(TARGET velmora)
  add_executable(logo_decode ${CMAKE_CURRENT_LIST_DIR}/startup/logo_decode.cpp)
  target_link_libraries(logo_decode PRIVATE PNG::PNG)
  velmora_benchmark(startup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup/startup_bench.cpp)
  add_dependencies(startup_bench velmora logo_decode demo_data)
  target_compile_definitions(startup_bench PRIVATE
    VELMORA_PROGRAM="$<TARGET_FILE:velmora>"
    VELMORA_LOGO_DECODE="$<TARGET_FILE:logo_decode>"
    VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}"
    VELMORA_DEMO_LOGO="${CMAKE_BINARY_DIR}/demo-data/General/Title/Velmora.png")
endif()

# Plays with long logs and the plain file work beside saving, shared by the benchmarks of saving.
add_library(bench_plays STATIC ${CMAKE_CURRENT_LIST_DIR}/game/long_log_play.cpp)
target_link_libraries(bench_plays PUBLIC game)

# The player's data: a save file with a 1,000-entry log saved and loaded, beside the same bytes
# through write, fsync, rename and read; 10^6 already-read questions beside std::unordered_set on
# a flattened key.
velmora_benchmark(player_data_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game/player_data_bench.cpp
  LIBS bench_plays platform_headless)
