# Run after a test executable is built (see kvTestSuites.cmake): lists its cases and writes one
# CTest entry per suite into OUTPUT.
#   EXECUTABLE      the GoogleTest program
#   OUTPUT          the CTest file to write
#   NAME_PREFIX     entries are named <NAME_PREFIX>.<Suite>
#   NAMES_VARIABLE  the variable that receives the list of entry names

execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE _listing
  ERROR_VARIABLE _errors
  RESULT_VARIABLE _result
  TIMEOUT 120)
if(NOT _result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${_result}):\n${_listing}\n${_errors}")
endif()

# The listing: a suite line "Suite." (parametrised: "Prefix/Suite.", "Suite/0.", with
# "  # TypeParam = ..." after it), then its cases indented by two spaces.
# Square brackets would hold list separators together: parameter texts in the comments may have them.
string(REGEX REPLACE "[][;]" "_" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_bases "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([A-Za-z0-9_/]+)\\.( *#.*)?$")
    set(_suite "${CMAKE_MATCH_1}")
    # The suite's own name: without the instantiation prefix and the type index.
    string(REGEX REPLACE "/[0-9]+$" "" _base "${_suite}")
    string(REGEX REPLACE "^.*/" "" _base "${_base}")
    if(NOT DEFINED _filter_${_base})
      list(APPEND _bases "${_base}")
      set(_filter_${_base} "${_suite}.*")
    elseif(NOT ":${_filter_${_base}}:" MATCHES ":${_suite}\\.\\*:")
      string(APPEND _filter_${_base} ":${_suite}.*")
    endif()
  elseif(NOT _line MATCHES "^  " AND NOT _line STREQUAL "")
    message(WARNING "${EXECUTABLE} --gtest_list_tests: line not understood: ${_line}")
  endif()
endforeach()
if(NOT _bases)
  message(FATAL_ERROR "${EXECUTABLE} lists no tests")
endif()

set(_content "# Written by kvTestSuitesList.cmake from ${EXECUTABLE} --gtest_list_tests\n")
set(_names "")
foreach(_base IN LISTS _bases)
  set(_name "${NAME_PREFIX}.${_base}")
  string(APPEND _content "add_test([==[${_name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${_filter_${_base}}]==])\n")
  if(_base MATCHES "^DISABLED_")
    string(APPEND _content "set_tests_properties([==[${_name}]==] PROPERTIES DISABLED TRUE)\n")
  endif()
  string(APPEND _names " [==[${_name}]==]")
endforeach()
string(APPEND _content "set(${NAMES_VARIABLE}${_names})\n")
file(WRITE "${OUTPUT}" "${_content}")
