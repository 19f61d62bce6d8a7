# Decoders over files written by the tests (Ogg Vorbis through libvorbisenc), the buffers on the
# captured mix of the headless device, the shared device and the application's keep-alive.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
velmora_test(sound_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/decoders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/buffers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/application_sound_test.cpp
  LIBS sound_app_link app PkgConfig::VORBISENC)

# The program the application's sound test starts to end a process with exit() while it plays.
add_executable(sound_exit_program ${CMAKE_CURRENT_LIST_DIR}/sound_exit_program.cpp)
target_link_libraries(sound_exit_program PRIVATE sound_app_link app platform_headless)
add_dependencies(sound_tests sound_exit_program)
target_compile_definitions(sound_tests
  PRIVATE VELMORA_SOUND_EXIT_PROGRAM="$<TARGET_FILE:sound_exit_program>")
