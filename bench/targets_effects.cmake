# Every screen transition at progress 0.5 on an 800 x 600 picture, and the blurs beside two plain
# separable passes of the same weights.
velmora_benchmark(effects_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/effects/effects_bench.cpp
  LIBS raster)
