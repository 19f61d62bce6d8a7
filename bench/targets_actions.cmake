# A WaitDecor's poll of "Btn*" over 1,000 children, 10 % moving, beside fnmatch(3) and a plain
# maximum of the rest times.
velmora_benchmark(actions_wait_poll_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/actions/wait_poll_bench.cpp
  LIBS actions decor_library)
# 5,000 decors running a Move, a Zoom and an Opaque tween, per frame, beside a struct-of-arrays
# loop computing the same eased values.
velmora_benchmark(actions_tween_frame_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/actions/tween_frame_bench.cpp
  LIBS actions decor_library)
