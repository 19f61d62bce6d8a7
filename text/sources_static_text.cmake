# The StaticText decor of the message history: its bands, item markup and layout.
target_sources(text PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decors/static_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decors/static_text_layout.cpp)
