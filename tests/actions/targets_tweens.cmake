# The scale, angle, colour and tempo tweens and the commands of the five tweens.
velmora_test(actions_tweens_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/decor/library/control_scenes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/action_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tween_actions_test.cpp
  LIBS actions test_stage_support test_script_scope decor_library raster platform)
target_compile_definitions(actions_tweens_tests PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
