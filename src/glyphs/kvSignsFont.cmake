# The signs font (Fonts/signs/KorvaneSigns-<style>.ttf), ahead of the proportional font in the
# interface's font list: the flat, natural and sharp of DejaVu Math TeX Gyre in Liberation Sans's four
# faces and line metrics, built by tools/kv_signsfont.py with the system's python3 and its fontTools
# (scripts/setup installs them). Included by src/glyphs/CMakeLists.txt (and by the test of a
# configure without fontTools, tests/glyphs/kvSignsFontBuild.cmake): appends the four faces to
# _kv_font_outputs, or warns and appends nothing when python3, fontTools or a source font is
# missing, so that the build goes on without the signs font.
find_program(KV_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_file(KV_SIGNS_SOURCE DejaVuMathTeXGyre.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
find_path(KV_PROPORTIONAL_FONT_DIR LiberationSans-Regular.ttf
  PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation NO_DEFAULT_PATH)
get_filename_component(_kv_signs_tool ${CMAKE_CURRENT_LIST_DIR}/../../tools/kv_signsfont.py ABSOLUTE)
set(_kv_signs_missing "")
if(NOT KV_SYSTEM_PYTHON)
  set(_kv_signs_missing "no python3")
elseif(NOT KV_SIGNS_SOURCE)
  set(_kv_signs_missing "no DejaVuMathTeXGyre.ttf")
elseif(NOT KV_PROPORTIONAL_FONT_DIR)
  set(_kv_signs_missing "no LiberationSans-Regular.ttf")
else()
  # The tool's own imports, tried at configure time: a python3 without fontTools (or with one too
  # old for the tool) would otherwise stop the build inside the ALL target. A change of the tool
  # configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_kv_signs_tool})
  execute_process(COMMAND ${KV_SYSTEM_PYTHON} ${_kv_signs_tool} --check
    RESULT_VARIABLE _kv_signs_rc OUTPUT_QUIET ERROR_VARIABLE _kv_signs_error)
  if(NOT _kv_signs_rc EQUAL 0)
    string(REGEX MATCH "[A-Za-z]*Error: [^\n]*" _kv_signs_error "${_kv_signs_error}")
    set(_kv_signs_missing "${KV_SYSTEM_PYTHON} cannot import fontTools: ${_kv_signs_error}")
  endif()
endif()
if(_kv_signs_missing STREQUAL "")
  set(_kv_signs "")
  set(_kv_signs_faces "")
  foreach(_style Regular Bold Italic BoldItalic)
    list(APPEND _kv_signs ${KV_FONTS_DIR}/signs/KorvaneSigns-${_style}.ttf)
    list(APPEND _kv_signs_faces ${KV_PROPORTIONAL_FONT_DIR}/LiberationSans-${_style}.ttf)
  endforeach()
  add_custom_command(OUTPUT ${_kv_signs}
    COMMAND ${KV_SYSTEM_PYTHON} ${_kv_signs_tool} ${KV_SIGNS_SOURCE} ${KV_PROPORTIONAL_FONT_DIR}
            ${KV_FONTS_DIR}/signs
    DEPENDS ${_kv_signs_tool} ${KV_SIGNS_SOURCE} ${_kv_signs_faces}
    COMMENT "Building the signs font")
  list(APPEND _kv_font_outputs ${_kv_signs})
else()
  message(WARNING "The signs font cannot be built (${_kv_signs_missing}; run scripts/setup); "
    "interface texts draw the sharp in its thin form")
endif()
