# quarn-cli transform in file mode: golden output, refusals, Ctrl-C.
foreach(_fm_case golden failed_points two_columns_comma_target same_file invalid_source bad_columns
        missing_target_folder interrupt terminate hangup)
  add_test(NAME cli_transform_file_${_fm_case}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/file_mode/run.sh $<TARGET_FILE:quarn-cli> ${_fm_case})
endforeach()
