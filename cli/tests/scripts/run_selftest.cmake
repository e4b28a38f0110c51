# Runs `quarn-cli selftest` on a fresh folder holding the given test file and
# example settings, then checks the exit status, standard output, standard
# error and the result file.
#   -DEXE=... -DDATA=<settings folder> -DWORKDIR=<scratch folder> -DPOINTS="line|line"
#   -DEXPECT_RC=n [-DEXPECT_OUT=regex] [-DEXPECT_ERR=regex] [-DEXPECT_RESULTS="line|line|"]
# A "|" stands for a line break and a "," for the field separator ";" (which
# CMake would take for a list separator); NOPOINTS=1 leaves the test file out.
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
file(GLOB pars "${DATA}/*.par")
file(COPY ${pars} DESTINATION "${WORKDIR}")
if(NOT NOPOINTS)
  string(REPLACE "|" "\n" points "${POINTS}")
  string(REPLACE "," ";" points "${points}")
  file(WRITE "${WORKDIR}/test_points.csv" "${points}")
endif()
execute_process(COMMAND "${EXE}" selftest "${WORKDIR}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(failed FALSE)
if(NOT rc STREQUAL "${EXPECT_RC}")
  message(SEND_ERROR "exit status ${rc}, expected ${EXPECT_RC}\n${err}")
  set(failed TRUE)
endif()
if(DEFINED EXPECT_OUT AND NOT out MATCHES "${EXPECT_OUT}")
  message(SEND_ERROR "standard output:\n${out}\ndoes not match: ${EXPECT_OUT}")
  set(failed TRUE)
endif()
if(DEFINED EXPECT_ERR AND NOT err MATCHES "${EXPECT_ERR}")
  message(SEND_ERROR "standard error:\n${err}\ndoes not match: ${EXPECT_ERR}")
  set(failed TRUE)
endif()
if(DEFINED EXPECT_RESULTS)
  string(REPLACE "|" "\n" expected "${EXPECT_RESULTS}")
  string(REPLACE "," ";" expected "${expected}")
  file(READ "${WORKDIR}/test_results.csv" results)
  if(NOT results STREQUAL expected)
    message(SEND_ERROR "test_results.csv:\n${results}\nexpected:\n${expected}")
    set(failed TRUE)
  endif()
endif()
file(REMOVE_RECURSE "${WORKDIR}")
if(failed)
  message(FATAL_ERROR "quarn-cli selftest")
endif()
