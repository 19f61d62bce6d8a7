# The value actions the sub-stages take.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sub_stage_actions.cpp)
