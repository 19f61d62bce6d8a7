# The picture effects on picture decors, the commands that build them, the demo's Transform
# scene, and the Create commands of the plain, picture and shape decors.
velmora_test(actions_effects_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/decor/core/decor_test_support.cpp
    ${CMAKE_SOURCE_DIR}/tests/decor/library/control_scenes.cpp
    ${CMAKE_SOURCE_DIR}/tests/raster/picture_fixtures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effect_command_refusals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_create_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transform_action_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transit_action_test.cpp
  LIBS actions test_stage_support effect_pictures decor_library raster platform pack_writer)
