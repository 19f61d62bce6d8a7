# The decors that draw other decors, the line and the movie.
velmora_test(decor_group_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/raster/picture_fixtures.cpp
    ${CMAKE_SOURCE_DIR}/tests/decor/core/decor_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/group_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/buffer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mask_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/copy_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/snapshot_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movie_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stage_groups_test.cpp
  LIBS decor_library raster platform pack_writer test_stage_support test_golden_support)
