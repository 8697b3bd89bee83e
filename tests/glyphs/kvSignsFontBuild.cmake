# The signs font's part of the build (src/glyphs/kvSignsFont.cmake), configured and built in a
# project of its own:
#
#   cmake -D MODE=<mode> -D SOURCE_DIR=<source tree> -D WORK_DIR=<scratch folder>
#         -D PYTHON=<python3> -D SIGNS_SOURCE=<DejaVuMathTeXGyre.ttf> -D PROPORTIONAL_DIR=<folder>
#         -D GENERATOR=<generator> -P kvSignsFontBuild.cmake
#
# MODE "WithoutFontTools": the system python3 cannot import fontTools (PYTHON run with -S: none of
# its site folders, where fontTools is installed). The configure must warn that the signs font cannot
# be built, and the project's ALL target must build, without a signs font.
# MODE "Reproducible": with the system python3 the signs font is built twice, a second apart; each
# face must have the same bytes both times.
# A case this machine cannot try (a python3 that imports fontTools even with -S, or none that imports
# it) says "Skipped:", which the test's entry reads as skipped.

foreach(_var MODE SOURCE_DIR WORK_DIR PYTHON SIGNS_SOURCE PROPORTIONAL_DIR GENERATOR)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "kvSignsFontBuild: ${_var} not given")
  endif()
endforeach()

set(_project ${WORK_DIR}/project)
set(_build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${_project})
file(WRITE ${_project}/CMakeLists.txt
  "cmake_minimum_required(VERSION 3.25)\n"
  "project(kv_signs_font NONE)\n"
  "set(KV_FONTS_DIR \${PROJECT_BINARY_DIR}/Fonts)\n"
  "set(_kv_font_outputs \"\")\n"
  "include(${SOURCE_DIR}/src/glyphs/kvSignsFont.cmake)\n"
  "add_custom_target(kv_music_fonts ALL DEPENDS \${_kv_font_outputs})\n")

set(_python ${PYTHON})
if(MODE STREQUAL "WithoutFontTools")
  set(_python ${WORK_DIR}/python3)
  file(WRITE ${_python} "#!/bin/sh\nexec \"${PYTHON}\" -S \"$@\"\n")
  file(CHMOD ${_python} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  execute_process(COMMAND ${_python} -c "import fontTools" RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
  if(_rc EQUAL 0)
    message("Skipped: ${_python} still imports fontTools")
    return()
  endif()
elseif(MODE STREQUAL "Reproducible")
  execute_process(COMMAND ${_python} -c "import fontTools" RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT _rc EQUAL 0)
    message("Skipped: ${_python} cannot import fontTools (run scripts/setup)")
    return()
  endif()
else()
  message(FATAL_ERROR "kvSignsFontBuild: unknown MODE ${MODE}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${_project} -B ${_build} -G ${GENERATOR}
  -DKV_SYSTEM_PYTHON=${_python} -DKV_SIGNS_SOURCE=${SIGNS_SOURCE} -DKV_PROPORTIONAL_FONT_DIR=${PROPORTIONAL_DIR}
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "The configure failed:\n${_out}\n${_err}")
endif()

function(kv_build aWhat)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${_build} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${aWhat} failed:\n${_out}\n${_err}")
  endif()
endfunction()

set(_faces Regular Bold Italic BoldItalic)
if(MODE STREQUAL "WithoutFontTools")
  kv_build("The build without fontTools")
  file(GLOB _built ${_build}/Fonts/signs/*)
  if(_built)
    message(FATAL_ERROR "A signs font was built without fontTools: ${_built}")
  endif()
  string(REGEX REPLACE "[ \n]+" " " _said "${_err}")  # the warning as one line
  if(NOT _said MATCHES "The signs font cannot be built \\([^)]* cannot import fontTools")
    message(FATAL_ERROR "The configure did not say that fontTools cannot be imported:\n${_err}")
  endif()
else()
  string(REGEX REPLACE "[ \n]+" " " _said "${_err}")
  if(_said MATCHES "The signs font cannot be built")
    message(FATAL_ERROR "The configure took the fallback with ${PYTHON}:\n${_err}")
  endif()
  kv_build("The first build")
  foreach(_face ${_faces})
    file(COPY_FILE ${_build}/Fonts/signs/KorvaneSigns-${_face}.ttf ${WORK_DIR}/first-${_face}.ttf)
  endforeach()
  # The font header's times have a resolution of a second: the second build starts in another one.
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
  file(REMOVE_RECURSE ${_build}/Fonts/signs)
  kv_build("The second build")
  foreach(_face ${_faces})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/first-${_face}.ttf
      ${_build}/Fonts/signs/KorvaneSigns-${_face}.ttf RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "KorvaneSigns-${_face}.ttf differs between two builds of the same sources")
    endif()
  endforeach()
endif()
