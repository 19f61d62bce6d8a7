# The jittering, pursuing and direction-following motions and their commands.
velmora_test(actions_motions_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/decor/library/control_scenes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/action_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/position_actions_test.cpp
  LIBS actions test_stage_support test_script_scope decor_library raster platform)
target_compile_definitions(actions_motions_tests PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
