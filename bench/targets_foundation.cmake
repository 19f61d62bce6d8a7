# Names matched against patterns with "*": the patterns scripts write over a screen's names, and
# a long name against a long pattern, beside fnmatch(3).
velmora_benchmark(foundation_wildcard_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/foundation/wildcard_bench.cpp
  LIBS foundation)
