# A player's journeys in the real window (tests/program/display/journey_*_window_test.cpp), each
# file its own program and test on its own X server, so that they run side by side. They press as
# a person does on the real clock, so they run in the build players run (not under the
# sanitizers, whose pace is not a player's); the unit tests cover the same code under them.
if(TARGET x_window_harness AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_library(journey_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/display/journey_harness.cpp)
  target_link_libraries(journey_harness PUBLIC x_window_harness raster PRIVATE velmora_test_support)
  target_compile_definitions(journey_harness PRIVATE VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}"
                             VELMORA_GOLDENS="${CMAKE_CURRENT_LIST_DIR}/goldens")

  file(GLOB journeys CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/display/journey_*_window_test.cpp)
  foreach(journey IN LISTS journeys)
    get_filename_component(stem ${journey} NAME_WE)
    string(REGEX REPLACE "^journey_(.*)_window_test$" "\\1" name ${stem})
    add_executable(program_journey_${name}_test ${journey})
    target_link_libraries(program_journey_${name}_test PRIVATE journey_harness velmora_test_main
                          velmora_test_support GTest::gtest)
    target_compile_definitions(program_journey_${name}_test PRIVATE
                               VELMORA_DEMO_DATA="${CMAKE_BINARY_DIR}")
    add_dependencies(program_journey_${name}_test velmora demo_data)
    # One ctest test a suite of the file (program_journey_<name>_<suite>), so that the suites of a
    # long file run side by side and each keeps well inside the time a test may take.
    file(STRINGS ${journey} declarations REGEX "^TEST(_F)?\\([A-Za-z0-9_]+,")
    set(suites)
    foreach(declaration IN LISTS declarations)
      string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+),.*$" "\\2" suite "${declaration}")
      list(APPEND suites ${suite})
    endforeach()
    list(REMOVE_DUPLICATES suites)
    foreach(suite IN LISTS suites)
      add_test(NAME program_journey_${name}_${suite}
               COMMAND ${CMAKE_SOURCE_DIR}/tests/app/display/run_display_test.sh
                       $<TARGET_FILE:program_journey_${name}_test> --gtest_filter=${suite}.*)
      set_tests_properties(program_journey_${name}_${suite} PROPERTIES COST 60)
    endforeach()
  endforeach()
endif()
