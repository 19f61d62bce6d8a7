# Regions: random polygons, ellipses and rounded rectangles, their set operations, frames and
# scaled copies against a brute-force test of each pixel. Seeds lie in fuzz/raster/region/.
velmora_fuzzer(region_fuzzer
  CORPUS raster/region
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/raster/region_fuzzer.cpp
  LIBS raster)
