# The effect decor and its workers, with golden pictures under goldens/.
velmora_test(decor_effects_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/effect_test.cpp
  LIBS decor_library raster platform test_script_support test_golden_support effect_pictures)
