target_sources(script_values PRIVATE ${CMAKE_CURRENT_LIST_DIR}/script_values.cpp)
