# Script threads and the time slice that drives them.
target_sources(script_compiler PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/script_thread.cpp)
