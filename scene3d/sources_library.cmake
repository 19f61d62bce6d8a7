# The 3D library's part in the engine's wiring.
target_sources(scene3d PRIVATE ${CMAKE_CURRENT_LIST_DIR}/scene3d_library.cpp)
