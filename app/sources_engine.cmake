# The engine application with its frame loop, and the run the command line asks for: its
# options, the record of a run and the session that records, replays and captures frames.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_session.cpp)
