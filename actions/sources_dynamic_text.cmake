# The Create command of the DynamicText decor and the commands that feed it, and the keywords
# the Create commands of text decors share.
target_sources(actions PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/text_feed_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_keywords.cpp)
