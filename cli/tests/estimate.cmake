# quarn-cli estimate against point files written by another program (ogr2ogr):
# five Austrian points and their images under known parameters
# (dx -577.326 dy -90.129 dz -463.919 m, rx 5.137 ry 1.474 rz 5.297", 2.423 ppm),
# rounded to 0.1 mm in the files.
get_filename_component(_est_data ${CMAKE_CURRENT_LIST_DIR}/../../estimator/tests/data ABSOLUTE)
set(_est_pair ${_est_data}/source5.dbf ${_est_data}/target5.dbf --fields XS,YS,ZS --target-fields XT,YT,ZT)

add_test(NAME cli_estimate_default COMMAND quarn-cli estimate ${_est_pair})
set_tests_properties(cli_estimate_default PROPERTIES PASS_REGULAR_EXPRESSION
  "^dx -577\\.32[0-9]+\ndy -90\\.129[0-9]+\ndz -463\\.91[0-9]+\nrx 5\\.1369[0-9]+\nry 1\\.4740[0-9]+\nrz 5\\.2970[0-9]+\ns 2\\.422[0-9]+\nsigma0 0\\.0000[0-9]+\nredundancy 8\nsd_dx [0-9.]+\nsd_dy [0-9.]+\nsd_dz [0-9.]+\nsd_rx [0-9.]+\nsd_ry [0-9.]+\nsd_rz [0-9.]+\nsd_s [0-9.]+\n$")

add_test(NAME cli_estimate_degrees_cfr_factor
  COMMAND quarn-cli estimate ${_est_pair} --degrees --coordinate-frame --factor)
set_tests_properties(cli_estimate_degrees_cfr_factor PROPERTIES PASS_REGULAR_EXPRESSION
  "rx -0\\.001426[0-9][0-9][0-9][0-9]\nry -0\\.000409[0-9][0-9][0-9][0-9]\nrz -0\\.001471[0-9][0-9][0-9][0-9]\ns 1\\.000002422[0-9][0-9][0-9]\nsigma0 ")

add_test(NAME cli_estimate_residuals
  COMMAND quarn-cli estimate ${_est_pair} --id ID --iterations 2 --residuals)
set_tests_properties(cli_estimate_residuals PROPERTIES PASS_REGULAR_EXPRESSION
  "sd_s [0-9.]+\nGRAZ\t-?0\\.0000[0-9]+\t-?0\\.0000[0-9]+\t-?0\\.0000[0-9]+\t[0-9]+\\.[0-9][0-9]\nLINZ\t.*\nSALZ\t-?0\\.0000[0-9]+\t-?0\\.0000[0-9]+\t-?0\\.0000[0-9]+\t[0-9]+\\.[0-9][0-9]\n$")

# Refusals: exit status 2 with the message on standard error.
add_test(NAME cli_estimate_too_few
  COMMAND quarn-cli estimate ${_est_data}/target2.dbf ${_est_data}/target2.dbf --fields XT,YT,ZT)
add_test(NAME cli_estimate_singular
  COMMAND quarn-cli estimate ${_est_data}/target3.dbf ${_est_data}/target3.dbf --fields XT,XT,XT)
add_test(NAME cli_estimate_unequal
  COMMAND quarn-cli estimate ${_est_data}/source5.dbf ${_est_data}/target3.dbf --fields XS,YS,ZS --target-fields XT,YT,ZT)
add_test(NAME cli_estimate_bad_field COMMAND quarn-cli estimate ${_est_pair} --id NOPE)
set_tests_properties(cli_estimate_too_few cli_estimate_singular cli_estimate_unequal cli_estimate_bad_field
  PROPERTIES WILL_FAIL TRUE)
