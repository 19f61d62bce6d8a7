target_sources(foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/markup_escape.cpp)
