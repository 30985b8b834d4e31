# SPDX-License-Identifier: Apache-2.0
# Checks that the English translation is in step with the sources: lupdate,
# run on a copy, changes nothing, and every text has its translation. So a
# Chinese text added to the window cannot reach an English user untranslated.
#   cmake -DTS=... -DCOPY=... "-DLUPDATE=lupdate;args;-ts" -P TranslationInStep.cmake
cmake_minimum_required(VERSION 3.25)
configure_file("${TS}" "${COPY}" COPYONLY)
execute_process(COMMAND ${LUPDATE} "${COPY}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "lupdate failed")
endif()
file(READ "${TS}" committed)
file(READ "${COPY}" updated)
file(REMOVE "${COPY}")
if(NOT committed STREQUAL updated)
  message(FATAL_ERROR "${TS} is not in step with the sources: "
                      "cmake --build build --target update_translations, then translate")
endif()
if(committed MATCHES "type=\"(unfinished|vanished|obsolete)\"")
  message(FATAL_ERROR "${TS}: a text is ${CMAKE_MATCH_1}")
endif()
