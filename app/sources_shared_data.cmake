# The declarations of "System/Data.def" and the share variables with their file "UserData/Share.dat".
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/data_definitions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_data.cpp)
