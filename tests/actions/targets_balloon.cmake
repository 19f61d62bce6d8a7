# CreateBalloon, and the demo's balloon scene run on a stage.
velmora_test(actions_balloon_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/action_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/balloon_create_test.cpp
  LIBS actions text test_stage_support test_script_scope platform)
target_compile_definitions(actions_balloon_tests PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
