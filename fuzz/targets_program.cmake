# The reader of a run's record. Seed corpus, records the program wrote: fuzz/program/run_record/.
velmora_fuzzer(run_record_fuzzer
  CORPUS program/run_record
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/program/run_record_fuzzer.cpp
          ${PROJECT_SOURCE_DIR}/program/run_record.cpp
  LIBS foundation platform)
