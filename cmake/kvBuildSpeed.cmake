# What keeps a cold build of the test tree short (CI may get two cores and no compiler cache; a
# test unit spends most of its time parsing the standard library, Qt and GoogleTest):
# - line tables only in the sanitizer tree (stack traces still name function, file and line);
# - precompiled headers per target for the heavy, stable headers, where they pay;
# - unity builds of the test executables, a few test files to a unit, grouped so that no file sees
#   a name another file of its group declares (cmake/kvUnityGroups.py).
# KV_FAST_BUILD=OFF turns the last two off (to check that every unit includes what it uses).

option(KV_FAST_BUILD "Precompiled headers and unity builds of the tests" ON)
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

set(_kv_pch_core
  <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <set> <stdexcept> <string>
  <utility> <vector>
  <QByteArray> <QBuffer> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QIODevice> <QObject>
  <QPointer> <QString> <QStringList> <QTimer>
  <QColor> <QFont> <QImage> <QPainter> <QRectF>)
set(_kv_pch_widgets ${_kv_pch_core}
  <QAction> <QApplication> <QComboBox> <QEvent> <QFrame> <QKeyEvent> <QLabel> <QLineEdit>
  <QMouseEvent> <QPushButton> <QScrollBar> <QWidget>)
set(_kv_pch_tests ${_kv_pch_widgets} <gtest/gtest.h> <gmock/gmock.h> <QTemporaryDir> <QTest>)
set(_kv_pch_bench ${_kv_pch_widgets} <benchmark/benchmark.h>)

# kv_precompile(<target> CORE|WIDGETS|TESTS|BENCH): the target's sources start from that set of
# precompiled headers. Each target precompiles its own: a header precompiled with other flags (the
# sound libraries' -D_DEFAULT_SOURCE, the tests' QT_TESTCASE_BUILDDIR) is refused.
function(kv_precompile aTarget aKind)
  if(NOT KV_FAST_BUILD)
    return()
  endif()
  string(TOLOWER ${aKind} _kind)
  target_precompile_headers(${aTarget} PRIVATE ${_kv_pch_${_kind}})
endfunction()

# kv_precompile_from(<target> <other>): the target uses <other>'s precompiled headers (same
# compiler flags; definitions the headers do not read may differ).
function(kv_precompile_from aTarget aOther)
  if(NOT KV_FAST_BUILD)
    return()
  endif()
  target_precompile_headers(${aTarget} REUSE_FROM ${aOther})
endfunction()

# kv_unity_groups(<target> <folder> [<file name>...]): the target's sources in <folder> compile up
# to eight to a unit; the files named compile alone. The groups are made when CMake configures. After giving a test file a file-scope name that a file of its group mentions,
# run cmake again (it is run whenever a test file is added or removed).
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
  target_compile_options(${aTarget} PRIVATE -Wno-subobject-linkage)
endfunction()
