# Instructions, code blocks and modules: what compiled scripts are made of, and where they are kept.
target_sources(script_compiler PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/call_by_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/code_block.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instruction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_scope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scope_instructions.cpp)
