# The Enter and Exit motions, their commands and the demo's fade scene.
velmora_test(actions_show_hide_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/decor/library/control_scenes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/action_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/show_hide_test.cpp
  LIBS actions test_stage_support test_script_scope decor_library raster platform)
target_compile_definitions(actions_show_hide_tests PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
