# The sound system: objects, channels, groups, specs, the configuration; the sound commands and
# WaitSound in running scripts, the loop scene of the demo and the fades on the captured mix.
velmora_test(sound_system_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sound_system_test.cpp
  LIBS sound_system test_stage_support app PkgConfig::VORBISENC)
velmora_test(sound_script_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sound_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_clock_test.cpp
  LIBS sound_system test_stage_support app)
