# The mesh object reader over arbitrary bytes, in either form. The seeds, written with the mesh
# writer: bare headers, a cube in each form, and a point list after the polygons in each.
velmora_fuzzer(mesh_reader_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/meshes/mesh_reader_fuzzer.cpp
  LIBS scene3d raster platform_headless
  CORPUS meshes/corpus)
