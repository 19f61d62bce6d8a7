# Files and pack archives, the serialisation stream, the small-object pool and the slab heap.
target_sources(foundation PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/md5.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lzss.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pack_scramble.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pack_archive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serial_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slab_heap.cpp)

if(VELMORA_SMALL_OBJECT_POOL)
  # The replacement operators live in memory_pool.cpp. A static library member is linked only to
  # resolve an undefined symbol, so every program that links foundation is told that operator new
  # is undefined from the start: the linker then takes it from foundation, ahead of the C++ library.
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/memory_pool.cpp
    PROPERTIES COMPILE_DEFINITIONS VELMORA_SMALL_OBJECT_POOL=1)
  target_link_options(foundation INTERFACE "LINKER:--undefined=_Znwm")
endif()
