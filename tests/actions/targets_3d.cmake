# The 3D actions, the alignment of 3D images and the Create commands of the 3D decors.
velmora_test(actions_3d_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/scene3d/decors3d_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/action_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/actions3d_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effect_command_refusals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/create3d_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/turn3d_scene_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/object3d_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/decor/library/control_scenes.cpp
  LIBS actions scene3d engine_wiring test_stage_support test_golden_support test_script_scope decor_library raster
       platform)
target_compile_definitions(actions_3d_tests PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
