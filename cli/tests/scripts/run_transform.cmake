# Runs quarn-cli with a given standard input and checks its exit status,
# standard output (exactly) and standard error (a regular expression).
#   -DEXE=... -DARGS="a;b" -DINPUT="line|line" -DEXPECT_RC=0
#   -DEXPECT_OUT="line|line|" -DEXPECT_ERR=regex -DWORKDIR=...
# A "|" stands for a line break in INPUT and EXPECT_OUT.
string(REPLACE "|" "\n" input "${INPUT}")
get_filename_component(name "${EXE}" NAME)
set(input_file "${CMAKE_CURRENT_BINARY_DIR}/${TEST_NAME}.stdin")
file(WRITE "${input_file}" "${input}")
string(REPLACE " " ";" args "${ARGS}")
execute_process(COMMAND "${EXE}" ${args}
  WORKING_DIRECTORY "${WORKDIR}"
  INPUT_FILE "${input_file}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE "${input_file}")
set(failed FALSE)
if(NOT rc STREQUAL "${EXPECT_RC}")
  message(SEND_ERROR "exit status ${rc}, expected ${EXPECT_RC}")
  set(failed TRUE)
endif()
if(DEFINED EXPECT_OUT)
  string(REPLACE "|" "\n" expected "${EXPECT_OUT}")
  if(NOT out STREQUAL expected)
    message(SEND_ERROR "standard output:\n${out}\nexpected:\n${expected}")
    set(failed TRUE)
  endif()
endif()
if(DEFINED EXPECT_ERR AND NOT err MATCHES "${EXPECT_ERR}")
  message(SEND_ERROR "standard error:\n${err}\ndoes not match: ${EXPECT_ERR}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "quarn-cli ${ARGS}")
endif()
