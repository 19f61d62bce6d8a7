# The engine application with its frame loop.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/application.cpp)
