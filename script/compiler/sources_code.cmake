# Instructions and code blocks: what every compiled routine is made of.
target_sources(script_compiler PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/code_block.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instruction.cpp)
