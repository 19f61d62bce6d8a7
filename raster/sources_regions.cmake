# Regions of pixels kept as bands of spans, and the pens and brushes that draw into masks.
target_sources(raster PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/region.cpp)
