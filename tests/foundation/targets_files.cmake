# Files and pack archives, the serialisation stream, the small-object pool and the slab heap.
velmora_test(foundation_files_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/md5_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lzss_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pack_archive_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_replacement_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/serial_stream_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/memory_pool_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/slab_heap_test.cpp
  LIBS foundation pack_writer)
if(VELMORA_SMALL_OBJECT_POOL)
  target_compile_definitions(foundation_files_tests PRIVATE VELMORA_SMALL_OBJECT_POOL=1)
endif()
