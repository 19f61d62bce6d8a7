# The diagnosis: the report "UserData/Info.txt" and the start-up check, on probes with fixed
# answers; the check's picture is compared with a golden PNG under goldens/.
velmora_test(app_diagnosis_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/diagnosis_probes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/diagnosis_report_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/startup_check_test.cpp
  LIBS app test_golden_support)
