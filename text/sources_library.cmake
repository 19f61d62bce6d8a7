# The text library's part in the engine's wiring.
target_sources(text PRIVATE ${CMAKE_CURRENT_LIST_DIR}/text_library.cpp)
