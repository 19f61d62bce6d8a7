# The speech balloon: shape and padding tables, outlines with tails, and painters.
velmora_test(text_balloon_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/balloon_tables_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/balloon_outline_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/balloon_edge_shapes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/balloon_shape_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/balloon_painters_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/balloon_sheet_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/balloon_decor_test.cpp
    # Star, burst, soft, splash, notched, ringed, stepped, cloud, thought and drop outlines.
    ${CMAKE_CURRENT_LIST_DIR}/balloon_star_cloud_shapes_test.cpp
  LIBS test_text_support text test_golden_support)
