# sms_add_test(NAME SOURCES... [LIBS ...])
# One Qt Test executable per subsystem, run headless by CTest.
function(sms_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE smstestsupport Qt6::Test ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SMS_SOURCE_DIR=${CMAKE_SOURCE_DIR};SMS_DATA_DIR=${SMS_DATA_BUILD_DIR}"
    TIMEOUT 300)
endfunction()
