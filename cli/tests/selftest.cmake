# Golden tests of `quarn-cli selftest`: a published example and a broken line
# in one test file, and a folder without a test file.
set(_st_script "${CMAKE_CURRENT_SOURCE_DIR}/tests/scripts/run_selftest.cmake")

function(quarn_cli_selftest_test name)
  add_test(NAME cli_selftest_${name} COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:quarn-cli>
    -DDATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data
    -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/selftest_${name} ${ARGN} -P ${_st_script})
  set_tests_properties(cli_selftest_${name} PROPERTIES ENVIRONMENT "QUARNdata=/nonexistent")
endfunction()

quarn_cli_selftest_test(examples
  "-DPOINTS=ID,WHAT,PAR,X,Y,Z,EX,EY|rd,RD New,rd_ostereo.par,6,53,,196105.283,557057.739|gone,,missing.par,1,2,,3,4|"
  -DEXPECT_RC=1 "-DEXPECT_OUT=^2 tests, 1 failed: results in .*test_results.csv"
  "-DEXPECT_RESULTS=X_QUARN,Y_QUARN,Z_QUARN,TEST_ID|196105.283,557057.739,,rd,|,,,gone|")
quarn_cli_selftest_test(no_test_file -DNOPOINTS=1 -DEXPECT_RC=2
  "-DEXPECT_ERR=QUARN: Unable to open test file.")
