# The decor base class and tree, the node's action channels, the picture and surface bases,
# the update region, the rectangle lists, the frame's redraw, and scripts running in a scope.
velmora_test(decor_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/decor_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/decor_patterns_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/decor_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/decor_tree_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frame_redraw_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/node_actions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/path_and_rect_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_decor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_fast_forms_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_runtime_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script_scope_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/update_region_test.cpp
  LIBS decor_core test_script_scope platform)

# Stages, the stage manager and its sound system, the script stage and the decor queries,
# standing on the decor library's background.
velmora_test(decor_stage_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/stage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stage_sound_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/decor_queries_test.cpp
  LIBS test_stage_support decor_core platform)
