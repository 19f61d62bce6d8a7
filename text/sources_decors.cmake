# The typing text decors (text/decors/) and the markup language they read (text/markup/).
target_sources(text PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decors/dynamic_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/dynamic_text_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/dynamic_text_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/dynamic_text_typing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/text_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/text_flow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/text_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/text_ruby_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/text_typing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/typing_dirty_rects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/typing_effects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/typing_text_decor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/typing_sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup/markup_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/markup/markup_writer.cpp)
