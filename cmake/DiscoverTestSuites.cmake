# Writes OUTPUT, the CTest list of one GoogleTest binary: one test per suite, named after the
# suite, running `EXECUTABLE --gtest_filter=Suite.*` in WORKING_DIRECTORY.
#   cmake -D EXECUTABLE=... -D WORKING_DIRECTORY=... -D OUTPUT=... -D SECONDS_PER_TEST=n
#         -D COST_PER_TEST=n [-D ENVIRONMENT=var=value;...] -P DiscoverTestSuites.cmake
# Run after each link (TestSuites.cmake); the file is rewritten only when its text changes.
cmake_minimum_required(VERSION 3.25)

foreach(var EXECUTABLE WORKING_DIRECTORY OUTPUT SECONDS_PER_TEST COST_PER_TEST)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DiscoverTestSuites.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(
  COMMAND ${EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# The comments after a name (a parameter's value, a type) may hold anything, ';' and brackets
# included, which CMake lists do not survive: they go before the listing is split into lines.
string(REGEX REPLACE "[ ]+#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^  ([^ ]+)$")
    if(suite STREQUAL "")
      message(FATAL_ERROR "${EXECUTABLE}: a test before any suite in its list: ${line}")
    endif()
    math(EXPR count_${suite_id} "${count_${suite_id}} + 1")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      math(EXPR enabled_${suite_id} "${enabled_${suite_id}} + 1")
    endif()
  elseif(line MATCHES "^([^ ]+)\\.$")
    set(suite ${CMAKE_MATCH_1})
    # A suite name may hold '/' (parameterised and typed suites): variables are keyed by index.
    list(LENGTH suites suite_id)
    list(APPEND suites ${suite})
    set(count_${suite_id} 0)
    set(enabled_${suite_id} 0)
  endif()
  # Anything else is what gtest_main prints first.
endforeach()

set(text "# Generated from `${EXECUTABLE} --gtest_list_tests` by DiscoverTestSuites.cmake.\n")
# CTest takes a test whose output matches this as skipped, whatever its exit code: so only a run
# where every test skipped and none failed matches (gtest's summary then ends with the skipped).
string(APPEND text "set(all_skipped [==[\\[  PASSED  \\] 0 tests\\.\n"
       "\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$]==])\n")
list(LENGTH suites suite_count)
if(suite_count GREATER 0)
  math(EXPR last "${suite_count} - 1")
  foreach(suite_id RANGE ${last})
    list(GET suites ${suite_id} suite)
    set(count ${count_${suite_id}})
    # The time each test had when it ran alone, summed.
    math(EXPR timeout "${SECONDS_PER_TEST} * ${count}")
    math(EXPR cost "${COST_PER_TEST} * ${count}")
    string(APPEND text
           "add_test([==[${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
           " TIMEOUT ${timeout} COST ${cost}\n  SKIP_REGULAR_EXPRESSION \"\${all_skipped}\"")
    if(ENVIRONMENT)
      string(APPEND text "\n  ENVIRONMENT [==[${ENVIRONMENT}]==]")
    endif()
    if(suite MATCHES "^DISABLED_" OR enabled_${suite_id} EQUAL 0)
      string(APPEND text " DISABLED TRUE")
    endif()
    string(APPEND text ")\n")
  endforeach()
endif()

# Unchanged text keeps the file's time, so CTest reads nothing new.
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
