# Stages: the stage and its manager, what the shell calls of the libraries above it, the script stage, the members a stage holds for the
# layers above it (focus navigator, ready state, control groups), the decor queries, and the
# wheel's notches the controls and the select read.
target_sources(decor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/wheel_notches.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_groups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decor_queries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/focus_navigator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_lifetime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ready_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stage_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sub_stage.cpp)
