# One CTest test per GoogleTest suite, not per test case.
#
# A test process costs about a third of a CPU-second to start (a large test
# binary, Qt and the fixtures' set-up), which was most of the test run once
# there were two thousand cases. A suite runs its cases in one process, as a
# developer's --gtest_filter run does; a failure still names the case in the
# output. The suites are listed when CTest starts, so a suite added to a
# test file needs no re-configure.
#
# dovane_gtest_suites(<target> TIMEOUT <seconds> ENVIRONMENT <VAR=value>...
#                     [SUITES <name>... SUITE_ENVIRONMENT_MODIFICATION <VAR=op:value>...])
# Suites named in DOVANE_LONG_TEST_SUITES are started first. The suites named
# in SUITES also get SUITE_ENVIRONMENT_MODIFICATION (CTest's
# ENVIRONMENT_MODIFICATION), e.g. a sanitizer option only they need.
function(dovane_gtest_suites target)
  cmake_parse_arguments(arg "" "TIMEOUT" "ENVIRONMENT;SUITES;SUITE_ENVIRONMENT_MODIFICATION" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${list_file}" CONTENT "
set(exe \"$<TARGET_FILE:${target}>\")
if(NOT EXISTS \"\${exe}\")
  add_test(${target}_NOT_BUILT \"\${exe}\")
  return()
endif()
execute_process(COMMAND \"\${exe}\" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE listed ERROR_QUIET
  WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\")
if(NOT listed EQUAL 0)
  add_test(${target}_CANNOT_LIST \"\${exe}\" --gtest_list_tests)
  return()
endif()
set(long_suites \"${DOVANE_LONG_TEST_SUITES}\")
set(modified_suites \"${arg_SUITES}\")
string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
foreach(line IN LISTS lines)
  if(line MATCHES \"^([A-Za-z_][A-Za-z0-9_/]*)\\\\.\")
    set(suite \"\${CMAKE_MATCH_1}\")
    add_test(\"\${suite}\" \"\${exe}\" \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"\${suite}\" PROPERTIES WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\"
      TIMEOUT ${arg_TIMEOUT} ENVIRONMENT \"${arg_ENVIRONMENT}\")
    list(FIND modified_suites \"\${suite}\" modified_at)
    if(modified_at GREATER -1)
      set_tests_properties(\"\${suite}\" PROPERTIES ENVIRONMENT_MODIFICATION \"${arg_SUITE_ENVIRONMENT_MODIFICATION}\")
    endif()
    # A fresh build has no record of how long each suite ran: the longest
    # start first, so none of them is left running alone at the end.
    list(FIND long_suites \"\${suite}\" long_at)
    if(long_at GREATER -1)
      set_tests_properties(\"\${suite}\" PROPERTIES COST 1000)
    endif()
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${list_file}")
endfunction()
