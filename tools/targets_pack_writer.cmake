# The pack-archive writer: a library the tests build fixtures with, and the program the game's
# makers ship their data with.
add_library(pack_writer STATIC ${CMAKE_CURRENT_LIST_DIR}/pack_writer/pack_writer.cpp)
target_link_libraries(pack_writer PUBLIC foundation)

add_executable(velmora-pack ${CMAKE_CURRENT_LIST_DIR}/pack_writer/main.cpp)
target_link_libraries(velmora-pack PRIVATE pack_writer)
