# The DynamicText as the edit box's "Text" child.
target_sources(text PRIVATE ${CMAKE_CURRENT_LIST_DIR}/decors/dynamic_text_edit.cpp)
