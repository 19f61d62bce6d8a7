# Screen transitions, mask wipes, blurs, warps and quads.
velmora_test(raster_effects_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/effects_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kernel_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transition_renderer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mask_wipe_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/blur_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/warp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/quads_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/effects_goldens_test.cpp
  LIBS raster platform test_golden_support)
