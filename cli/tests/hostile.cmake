# Hostile input to quarn-cli: overlong lines, read errors, endless settings
# files and zero-width dBase tables, each within a memory budget.
if(QUARN_SANITIZE)
  set(_hostile_measure 0)  # sanitizers bring memory of their own
else()
  set(_hostile_measure 1)
endif()
add_test(NAME cli_hostile_input
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/scripts/hostile_input.sh
          $<TARGET_FILE:quarn-cli> $<TARGET_FILE:quarn_peak_rss>
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/data ${_hostile_measure})
