# Regions of pixels, their set operations, and the pens and brushes that draw into masks.
velmora_test(raster_region_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/region_test.cpp
  LIBS raster platform)
