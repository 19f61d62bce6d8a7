# The text decors: the typing ones and the StaticText (text/decors/), and the markup language they
# read (text/markup/).
target_sources(text PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decors/dynamic_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/static_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/static_text_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/text_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup/markup_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup/markup_writer.cpp)
