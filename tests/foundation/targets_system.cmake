# The foundation's math, random numbers, easing, the volume scale, clock and threads, system probes, instance guard,
# shell helpers, huge-page blocks and the account of bytes held.
velmora_test(foundation_system_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/math_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/random_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/easing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_volume_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clock_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thread_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system_probe_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instance_guard_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/huge_page_blocks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/byte_account_test.cpp
  LIBS foundation)

# The guarded program the instance-guard test copies into two folders and starts.
add_executable(foundation_guarded_program ${CMAKE_CURRENT_LIST_DIR}/instance_guard_program.cpp)
target_link_libraries(foundation_guarded_program PRIVATE foundation platform_headless)
add_dependencies(foundation_system_tests foundation_guarded_program)
target_compile_definitions(foundation_system_tests
  PRIVATE VELMORA_GUARDED_PROGRAM="$<TARGET_FILE:foundation_guarded_program>")
