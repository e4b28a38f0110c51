# quarn_add_test(NAME SOURCES ... LIBS ...)
#   A GoogleTest program registered with CTest, linked with the test support
#   library (testsupport/).
# quarn_add_gui_test(NAME SOURCES ... LIBS ...)
#   The same, linked with the wx test main and run under Xvfb. GUI tests share
#   one lock so parallel ctest never races for a display.
function(quarn_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quarn_testsupport GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QUARN_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUARN_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

function(quarn_add_gui_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QUARN_BUILD_GUI)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quarn_testsupport quarn_gui_testmain GTest::gtest)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN AND NOT DEFINED ENV{QUARN_USE_DISPLAY})
    add_test(NAME ${name}
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    RESOURCE_LOCK xvfb
    ENVIRONMENT "QUARN_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUARN_TEST_BINARY_DIR=${CMAKE_BINARY_DIR};NO_AT_BRIDGE=1;GTK_A11Y=none")
endfunction()

# quarn_add_fuzzer(NAME SOURCES ... LIBS ...)
#   A libFuzzer target (LLVMFuzzerTestOneInput), built only with -DQUARN_FUZZ=ON
#   and clang. tests/run-fuzzers.sh builds and runs them all for a bounded time.
#   Every other build makes NAME_replay instead, which feeds the seeds in
#   tests/fuzz-seeds/NAME through the same entry point, as the CTest NAME_seeds.
function(quarn_add_fuzzer name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(QUARN_FUZZ)
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY QUARN_FUZZERS ${name})
    return()
  endif()
  set(seeds ${CMAKE_SOURCE_DIR}/tests/fuzz-seeds/${name})
  if(NOT IS_DIRECTORY ${seeds})
    message(FATAL_ERROR "fuzzer ${name} has no seeds in ${seeds}")
  endif()
  add_executable(${name}_replay ${T_SOURCES} ${CMAKE_SOURCE_DIR}/testsupport/fuzz_replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE ${T_LIBS} quarn_testsupport)
  add_test(NAME ${name}_seeds COMMAND ${name}_replay ${seeds})
endfunction()

# quarn_add_gui_screen_test(NAME TARGET FILTER SCREEN)
#   Runs the GUI tests of TARGET matching the gtest FILTER again on an Xvfb
#   screen of SCREEN (e.g. 1024x768) pixels: layouts checked on a small screen.
function(quarn_add_gui_screen_test name target filter screen)
  if(NOT QUARN_BUILD_GUI OR NOT TARGET ${target})
    return()
  endif()
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN OR DEFINED ENV{QUARN_USE_DISPLAY})
    return()
  endif()
  add_test(NAME ${name}
    COMMAND ${XVFB_RUN} -a -s "-screen 0 ${screen}x24" $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    RESOURCE_LOCK xvfb
    ENVIRONMENT "QUARN_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUARN_TEST_BINARY_DIR=${CMAKE_BINARY_DIR};NO_AT_BRIDGE=1;GTK_A11Y=none")
endfunction()
