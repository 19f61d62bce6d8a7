# Instructions, code blocks and modules: what compiled scripts are made of, where they are kept,
# and how functions run inside expressions.
target_sources(script_compiler PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/call_by_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/code_block.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instruction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_scope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scope_instructions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statement_instructions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/synchronous_interpreter.cpp)
