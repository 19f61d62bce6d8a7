# The decor library's part in the engine's wiring.
target_sources(decor_library PRIVATE ${CMAKE_CURRENT_LIST_DIR}/decor_library.cpp)
