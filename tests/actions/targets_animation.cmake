# The Create commands of the animation and effect decors, and the demo's snow scene.
velmora_test(actions_animation_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/action_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/animation_commands_test.cpp
  LIBS actions test_stage_support effect_pictures platform)
target_compile_definitions(actions_animation_tests PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
