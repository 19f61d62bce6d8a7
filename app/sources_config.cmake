# The engine configuration and the value readers and writers of configuration files.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/config_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_config.cpp)
