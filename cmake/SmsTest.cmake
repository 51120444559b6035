# sms_add_test(NAME SOURCES... [LIBS ...] [POSTGRES])
# One Qt Test executable per subsystem, run headless by CTest. With POSTGRES the same executable is
# registered a second time as NAME_pg, on a PostgreSQL test server that the fixture "pgcluster"
# starts once for the whole run (tests/support/pgcluster.sh); it is skipped (exit code 77) when
# PostgreSQL is not installed.
function(sms_add_test name)
  cmake_parse_arguments(ARG "POSTGRES" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE smstestsupport Qt6::Test ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(env "QT_QPA_PLATFORM=offscreen;SMS_SOURCE_DIR=${CMAKE_SOURCE_DIR};SMS_DATA_DIR=${SMS_DATA_BUILD_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  if(ARG_POSTGRES)
    add_test(NAME ${name}_pg COMMAND ${name})
    set_tests_properties(${name}_pg PROPERTIES
      ENVIRONMENT "${env};MORVICA_TEST_PG=${SMS_PG_TEST_DIR}"
      FIXTURES_REQUIRED pgcluster
      SKIP_RETURN_CODE 77
      TIMEOUT 600)
  endif()
endfunction()
