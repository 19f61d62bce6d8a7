# The mesh object reader over arbitrary bytes, in either form. The seeds are bare headers: the
# test meshes are written by the tests themselves.
velmora_fuzzer(mesh_reader_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/meshes/mesh_reader_fuzzer.cpp
  LIBS scene3d raster platform_headless
  CORPUS meshes/corpus)
