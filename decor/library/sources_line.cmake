# The line decor, drawn through the positions of its children.
target_sources(decor_library PRIVATE ${CMAKE_CURRENT_LIST_DIR}/line.cpp)
