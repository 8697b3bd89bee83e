# What keeps a cold build of the test tree short (CI may get two cores and no compiler cache; a
# unit spends most of its time parsing the standard library, Qt and GoogleTest headers):
# - line tables only in the sanitizer tree (stack traces still name function, file and line);
# - unity builds in the sanitizer tree: an area's files and a test executable's files compile up to
#   eight to a unit, grouped so that no file sees a name another file of its group declares
#   (cmake/kvUnityGroups.py); the program's own (Release) build compiles file by file;
# - executables linked at a fixed address in the sanitizer tree (cheaper start of every test).
# Precompiled headers were measured and left out: a set of Qt, GoogleTest and standard headers
# makes a 150-220 MB file whose loading slowed the light units and, once units were grouped, saved
# too little on the heavy ones to pay for making it in every target.
# KV_FAST_BUILD=OFF compiles file by file (to check that every unit includes what it uses).

option(KV_FAST_BUILD "Unity builds of the areas and tests in the sanitizer tree" ON)
option(KV_FULL_DEBUG_INFO "Full debug information in the sanitizer tree (for a debugger)" OFF)
if(KV_SANITIZE AND NOT KV_FULL_DEBUG_INFO)
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
endif()
# Sanitized executables are linked at a fixed address: as position-independent executables each
# start relocated millions of pointers (the sanitizers' descriptors), a second or more of every
# test process. The code stays position-independent (Qt asks for it).
if(KV_SANITIZE)
  add_link_options(-no-pie)
endif()

# kv_unity_groups(<target> <folder> [<file name>...]): the target's sources in <folder> compile up
# to eight to a unit; the files named compile alone. The groups are made when CMake configures
# (whenever a file is added or removed): after giving a file a file-scope name that a file of its
# group mentions, run cmake again.
find_package(Python3 COMPONENTS Interpreter)
function(kv_unity_groups aTarget aFolder)
  if(NOT KV_FAST_BUILD OR NOT Python3_Interpreter_FOUND)
    return()
  endif()
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/kvUnityGroups.py ${aFolder} 8 ${ARGN}
    OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(WARNING "Unity groups of ${aFolder} could not be made; its files compile one by one")
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/kvUnityGroups.py)
  get_filename_component(_folder_name ${aFolder} NAME)
  string(REPLACE "\n" ";" _lines "${_out}")
  foreach(_line ${_lines})
    if(_line MATCHES "^([^ ]+) ([^ ]+)$")
      set_source_files_properties(${aFolder}/${CMAKE_MATCH_1} TARGET_DIRECTORY ${aTarget}
        PROPERTIES UNITY_GROUP ${_folder_name}_${CMAKE_MATCH_2})
    endif()
  endforeach()
  set_target_properties(${aTarget} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A test fixture in an anonymous namespace is, in a unity unit, a type of an included file.
  target_compile_options(${aTarget} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
