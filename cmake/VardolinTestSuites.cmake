# Registers the test suites of one GoogleTest program as CTest cases, one
# case per suite. Run by CTest (the include file written by
# vardolin_discover_suites in VardolinHelpers.cmake) each time the program is
# newer than the list it wrote last.
#
# Every case is a process of its own, and a sanitizer process costs a fixed
# start and exit (the leak check at exit included) whatever it runs: one
# process per suite instead of one per TEST pays that price a fraction of the
# times, while the suites still run in parallel. The tests of one suite run
# in one process in their order in the source, as the program runs them
# without a filter.
#
# Variables: TEST_EXECUTABLE, TEST_WORKING_DIR, CTEST_FILE, CASE_TIMEOUT (the
# timeout of one TEST; a suite gets it once per TEST it runs),
# DISCOVERY_TIMEOUT.

function(vardolin_write_suites)
  execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT ${DISCOVERY_TIMEOUT}
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${output}")
  endif()

  # The list names a suite on a line of its own ("Suite." or
  # "Prefix/Suite/0.  # TypeParam = ...") and its tests below it, indented
  # ("  Name" or "  Name/0  # GetParam() = ..."). Suites and tests whose
  # names start with DISABLED_ are not run (as the program itself does).
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites)
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Running main\\(\\)" OR line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^ ")
      string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
      if(suite MATCHES "(^|/)DISABLED_")
        set(suite "")
      endif()
    elseif(NOT suite STREQUAL "")
      string(STRIP "${line}" test)
      string(REGEX REPLACE " +#.*" "" test "${test}")
      if(NOT test MATCHES "^DISABLED_")
        if(NOT DEFINED count_${suite})
          list(APPEND suites "${suite}")
          set(count_${suite} 0)
        endif()
        math(EXPR count_${suite} "${count_${suite}} + 1")
      endif()
    endif()
  endforeach()

  set(script "")
  foreach(suite IN LISTS suites)
    math(EXPR timeout "${CASE_TIMEOUT} * ${count_${suite}}")
    string(APPEND script
      "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " TIMEOUT ${timeout})\n")
  endforeach()
  file(WRITE "${CTEST_FILE}" "${script}")
endfunction()

vardolin_write_suites()
