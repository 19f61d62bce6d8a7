# The map warp and blur picture effects and their commands.
velmora_test(actions_warps_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/decor/core/decor_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/blur_action_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effect_command_refusals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/map_transform_action_test.cpp
  LIBS actions test_stage_support decor_library raster platform)
