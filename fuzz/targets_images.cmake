# The picture readers: PNG, BMP, TGA and the layered PSX format. Seed corpora lie in
# fuzz/images/<format>/.
find_package(ZLIB REQUIRED)
foreach(format png bmp tga psx)
  velmora_fuzzer(${format}_reader_fuzzer
    CORPUS images/${format}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/images/${format}_reader_fuzzer.cpp
    LIBS raster ZLIB::ZLIB
    CORPUS images/${format})
endforeach()
