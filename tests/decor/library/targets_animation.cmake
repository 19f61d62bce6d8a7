# Animation definitions, their registry and the animation decors.
velmora_test(decor_animation_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/animation_test.cpp
  LIBS decor_library raster platform test_script_support)
