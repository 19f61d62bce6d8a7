# The waits on decor actions, sound actions and time.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/decor_waits.cpp)
# The select statement's choice wait.
target_sources(actions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/select_action.cpp)
