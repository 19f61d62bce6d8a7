# The waits on decor actions, sound and time, on running stages.
velmora_test(actions_wait_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/decor_waits_test.cpp
  LIBS actions test_stage_support decor_library raster platform)
target_compile_definitions(actions_wait_tests PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The commands that change a decor's state at once and the picture parameter objects.
velmora_test(actions_state_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/decor_state_commands_test.cpp
  LIBS actions test_stage_support decor_library raster platform)
# System and Trace.
velmora_test(actions_context_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/script_context_commands_test.cpp
  LIBS actions test_stage_support platform)
# The select statement's choices on running stages.
velmora_test(actions_select_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/select_action_test.cpp
  LIBS actions test_stage_support decor_library platform)
