# The movie decor and the movie player interface with its null player.
target_sources(decor_library PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/movie.cpp
  ${CMAKE_CURRENT_LIST_DIR}/movie_player.cpp)
