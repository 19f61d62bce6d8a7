# The Create commands of script-run and interactive decors, the control-group commands, the
# opacity tween and the demo's button scene, on running stages.
velmora_test(actions_controls_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/decor/library/control_scenes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/control_commands_test.cpp
  LIBS actions test_stage_support test_script_scope decor_library raster platform)
