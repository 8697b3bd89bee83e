# One CTest entry per GoogleTest suite (not per case): a process per case costs about a second
# under the sanitizers before its test runs, so the cases of a suite share one process.
#
#   kv_add_suite_tests(<target> [NAME_PREFIX <prefix>] [TIMEOUT <seconds>] [ENVIRONMENT <list>])
#
# After each build of <target> the executable lists its cases (--gtest_list_tests) and a CTest
# file is written with one entry "<prefix>.<Suite>" that runs --gtest_filter=<Suite>.* . The
# instances of a parametrised suite (Prefix/Suite, Suite/0, Prefix/Suite/0) share the entry of
# their suite. Until the executable has been built, CTest shows one entry that fails and says so.

set(_KV_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/kvTestSuitesList.cmake")
# The leaks LeakSanitizer is told to ignore: only those inside libraries that the program cannot
# free (the file says which and why).
set(_KV_LSAN_SUPPRESSIONS "${CMAKE_CURRENT_LIST_DIR}/../tests/lsan.supp")

function(kv_add_suite_tests aTarget)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "NAME_PREFIX;TIMEOUT;ENVIRONMENT" "")
  if(NOT _arg_NAME_PREFIX)
    set(_arg_NAME_PREFIX ${aTarget})
  endif()
  # Without a TIMEOUT of their own the entries take CTest's --timeout.
  set(_timeout "")
  if(_arg_TIMEOUT)
    set(_timeout "      TIMEOUT ${_arg_TIMEOUT}\n")
  endif()
  set(_environment "${_arg_ENVIRONMENT}")
  if(KV_SANITIZE)
    list(APPEND _environment "LSAN_OPTIONS=suppressions=${_KV_LSAN_SUPPRESSIONS}")
  endif()
  set(_base "${CMAKE_CURRENT_BINARY_DIR}/${aTarget}")
  set(_include "${_base}_suites_include.cmake")
  set(_tests "${_base}_suites.cmake")
  set(_names "kv_suites_${aTarget}")

  add_custom_command(TARGET ${aTarget} POST_BUILD
    BYPRODUCTS "${_tests}"
    COMMAND "${CMAKE_COMMAND}"
            -D "EXECUTABLE=$<TARGET_FILE:${aTarget}>"
            -D "OUTPUT=${_tests}"
            -D "NAME_PREFIX=${_arg_NAME_PREFIX}"
            -D "NAMES_VARIABLE=${_names}"
            -P "${_KV_TEST_SUITES_SCRIPT}"
    VERBATIM)

  # The properties are applied here, at CTest time, to the entries the listing wrote.
  file(WRITE "${_include}"
    "if(EXISTS \"${_tests}\")\n"
    "  include(\"${_tests}\")\n"
    "  if(${_names})\n"
    "    set_tests_properties(\${${_names}} PROPERTIES\n"
    "      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "${_timeout}"
    "      LABELS [==[${_arg_NAME_PREFIX}]==]\n"
    "      ENVIRONMENT [==[${_environment}]==])\n"
    "  endif()\n"
    "else()\n"
    "  add_test(${aTarget}_NOT_BUILT ${aTarget}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()
