# Registers a GoogleTest binary with CTest, one CTest test per test suite: one process runs
# `--gtest_filter=Suite.*`. Starting and ending a process is much of what a short test costs,
# above all in the sanitized tree, and the tests of a binary are made to share a process
# (SandboxTest and resetProcessState put every singleton back between tests).
#
# As with gtest_discover_tests, the list is read from `--gtest_list_tests` after each link
# (cmake/DiscoverTestSuites.cmake), so a new test or suite is picked up without configuring
# again; CTest includes the generated list when it runs.
#
#   drapolix_discover_test_suites(target [COST_PER_TEST n] [ENVIRONMENT var=value...])
#
# A suite may run for 120 s per test it holds, the time each test had when it ran alone.
# COST_PER_TEST is what a test of this binary costs beside a unit test (journeys: far more):
# CTest starts the dearest tests first when it has no timings of its own yet, as in a clean
# clone, so that the long suites do not run alone at the end of a run on few cores.
set(DRAPOLIX_DISCOVER_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/DiscoverTestSuites.cmake)

function(drapolix_discover_test_suites target)
  cmake_parse_arguments(ARG "" "COST_PER_TEST" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_COST_PER_TEST)
    set(ARG_COST_PER_TEST 1)
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(list_file ${base}_suites.cmake)
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS ${list_file}
    COMMAND ${CMAKE_COMMAND} -D EXECUTABLE=$<TARGET_FILE:${target}>
            -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -D OUTPUT=${list_file}
            -D SECONDS_PER_TEST=120 -D COST_PER_TEST=${ARG_COST_PER_TEST}
            -D "ENVIRONMENT=${ARG_ENVIRONMENT}" -P ${DRAPOLIX_DISCOVER_TEST_SUITES_SCRIPT}
    VERBATIM)
  file(WRITE ${base}_include.cmake
       "if(EXISTS \"${list_file}\")\n"
       "  include(\"${list_file}\")\n"
       "else()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
