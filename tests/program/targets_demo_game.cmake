# The demo's game played whole and headless: "Start" to the first voiced line, the story clicked
# through to both endings, the first voice's pitch against its generator's note.
if(TARGET program)
  velmora_test(program_demo_game_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/demo_game_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/demo_story_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/demo_play.cpp
    LIBS program app test_golden_support)
  add_dependencies(program_demo_game_tests demo_data)
  target_compile_definitions(program_demo_game_tests PRIVATE
    VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}"
    VELMORA_DEMO_SOURCE="${CMAKE_SOURCE_DIR}/demo"
    VELMORA_DEMO_VOICE_NOTES="${CMAKE_BINARY_DIR}/demo-data/voice_notes.txt")
endif()

# The already-read record as the demo's player builds it: the skip after going back to a choice and
# after a restart, and the positions the record holds.
if(TARGET program)
  velmora_test(program_demo_read_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/demo_read_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/demo_play.cpp
    LIBS program app
    COST 40)
  add_dependencies(program_demo_read_tests demo_data)
  target_compile_definitions(program_demo_read_tests PRIVATE VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
endif()
