# The waits on decor actions, sound and time, on running stages.
velmora_test(actions_wait_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/decor_waits_test.cpp
  LIBS actions test_stage_support raster platform)
