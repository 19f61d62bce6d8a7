# Helpers shared by the subsystem, test, benchmark and fuzz folders.

# How the build stays quick: every target's sources are compiled in batches of this many per
# translation unit (a unity build: the standard library's and GoogleTest's headers are parsed
# once a batch, not once a file), and every test source starts from one precompiled GoogleTest
# header. No two sources of one target define the same file-scope name (an unnamed namespace's,
# a static one, a namespace's constant), which the test file_scope_names checks: a new source
# cannot then break the build of the sources it comes to share a batch with. A source with compile
# options of its own (the vector kernels) is compiled alone.
option(VELMORA_UNITY_BUILD "Compile the sources in batches (unity build)" ON)
set(VELMORA_UNITY_BATCH 8 CACHE STRING "Sources compiled together in one unit")

# velmora_test_code_folder(): the calling folder and the folders it adds hold test code (the
# test programs, the fuzz targets and their seed replays), built for a quick build and quick
# starts rather than for players:
# - it compiles at -Og, under the build's sanitizers: the libraries under test keep the build's
#   own optimisation, and -O1 or -O2 take half again to twice as long on the test programs, whose
#   checks expand to much code;
# - its programs link with the quicker linker (lld, else gold, when the compiler finds one) as
#   fixed-address programs, without the packed relocations that GNU ld alone writes: each is
#   linked once a build and started once for each of its cases, and a fixed-address program
#   has no relocations to apply at start.
check_linker_flag(CXX "-fuse-ld=lld" VELMORA_LINKER_LLD)
if(VELMORA_LINKER_LLD)
  set(VELMORA_QUICK_LINKER -fuse-ld=lld)
else()
  check_linker_flag(CXX "-fuse-ld=gold" VELMORA_LINKER_GOLD)
  if(VELMORA_LINKER_GOLD)
    set(VELMORA_QUICK_LINKER -fuse-ld=gold)
  endif()
endif()
function(velmora_test_code_folder)
  add_compile_options(-Og)
  get_directory_property(options LINK_OPTIONS)
  list(REMOVE_ITEM options ${VELMORA_PACK_RELOCATIONS})
  list(APPEND options ${VELMORA_QUICK_LINKER} -no-pie)
  set_directory_properties(PROPERTIES LINK_OPTIONS "${options}")
endfunction()

# velmora_test_precompiled_headers(TARGET): TARGET (a test program or a test helper library)
# compiles against the one precompiled GoogleTest header, made once by the test support library.
function(velmora_test_precompiled_headers target)
  # A header that does not fit the unit's flags would be skipped silently, and the unit parsed
  # from scratch; this makes that a warning (an error in CI).
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  if(target STREQUAL "velmora_test_support")
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  else()
    target_precompile_headers(${target} REUSE_FROM velmora_test_support)
  endif()
endfunction()

# velmora_test(NAME SOURCES a.cpp b.cpp LIBS foundation ... [COST seconds])
# One GoogleTest program with the shared main and the helpers of tests/support/ (included as
# "tests/support/..."); its cases are discovered when ctest runs, not at build time. COST is
# about how long its longest case takes: ctest starts the costliest tests first, and in a fresh
# build folder, with no timings of its own yet, it knows only what the tests say (the long ones
# started last would run alone at the end while the other processors wait).
function(velmora_test name)
  cmake_parse_arguments(ARG "" "COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name}
    PRIVATE ${ARG_LIBS} velmora_test_main velmora_test_support GTest::gtest)
  target_compile_definitions(${name} PRIVATE VELMORA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests")
  velmora_test_precompiled_headers(${name})
  set(properties)
  if(ARG_COST)
    set(properties PROPERTIES COST ${ARG_COST})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${properties})
endfunction()

# velmora_benchmark(NAME SOURCES a.cpp LIBS raster ...)
function(velmora_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark velmora_scratch_folders)
endfunction()

# velmora_fuzzer(NAME SOURCES a.cpp ... LIBS foundation ... CORPUS dir ...)
# One fuzz target and its seed inputs (CORPUS folders, relative to the calling file's folder).
# A VELMORA_FUZZ build (clang) makes the libFuzzer program NAME, which the target "fuzzers"
# builds with all the others. A VELMORA_TESTS build makes
# NAME_replay, which feeds every seed once to the target, and runs it as the ctest test
# NAME_seeds under that build's own sanitizers or optimisation.
function(velmora_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(NOT ARG_CORPUS)
    message(FATAL_ERROR "velmora_fuzzer(${name}): CORPUS names no seed folder")
  endif()
  set(corpus)
  foreach(dir IN LISTS ARG_CORPUS)
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY ${CMAKE_CURRENT_LIST_DIR} NORMALIZE
               OUTPUT_VARIABLE folder)
    if(NOT IS_DIRECTORY ${folder})
      message(FATAL_ERROR "velmora_fuzzer(${name}): no corpus folder ${folder}")
    endif()
    list(APPEND corpus ${folder})
  endforeach()
  if(VELMORA_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # The target "fuzzers" builds every fuzz target and only what they need.
    if(NOT TARGET fuzzers)
      add_custom_target(fuzzers)
    endif()
    add_dependencies(fuzzers ${name})
  endif()
  if(VELMORA_TESTS)
    add_executable(${name}_replay ${ARG_SOURCES})
    target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS} velmora_fuzz_replay)
    add_test(NAME ${name}_seeds COMMAND ${name}_replay ${corpus})
    set_tests_properties(${name}_seeds PROPERTIES LABELS fuzz)
  endif()
endfunction()

# velmora_write_batched_sources(FILE): FILE lists the C++ sources of every target of the tree that
# may share a batch, one "target<TAB>source" a line (the sources of the source folder, not the
# generated ones; a source compiled alone is left out), for the test file_scope_names. Called once
# the tree is read.
function(velmora_write_batched_sources file)
  set(lines)
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(base ${target} SOURCE_DIR)
      foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.(cpp|cc)$" OR source MATCHES "\\$<")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${base} NORMALIZE)
        get_source_file_property(alone ${source} DIRECTORY ${base} SKIP_UNITY_BUILD_INCLUSION)
        cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${source} NORMALIZE inside)
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${source} NORMALIZE generated)
        if(inside AND NOT generated AND NOT alone)
          string(APPEND lines "${target}\t${source}\n")
        endif()
      endforeach()
    endforeach()
  endwhile()
  file(CONFIGURE OUTPUT ${file} CONTENT "${lines}" @ONLY)
endfunction()
