# SPDX-License-Identifier: Apache-2.0
# The newest entry of debian/changelog is the one place the release is
# written down: its version, who made it and when. dpkg-buildpackage takes
# the package's version and SOURCE_DATE_EPOCH from it; this reads the same,
# before project(), so the project's version is the changelog's.
#
# Sets WIRELURKER_VERSION, WIRELURKER_MAINTAINER ("Name <address>", where
# the manual pages send bug reports), WIRELURKER_RELEASE_EPOCH (seconds, for
# SOURCE_DATE_EPOCH) and WIRELURKER_RELEASE_DAY (YYYY-MM-DD).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog changelog)
list(GET changelog 0 heading)
if(NOT heading MATCHES "^wirelurker-scanner \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
  message(FATAL_ERROR "debian/changelog: the newest entry names no version: ${heading}")
endif()
set(WIRELURKER_VERSION ${CMAKE_MATCH_1})

# The entry ends at its first trailer line: " -- Name <address>  date".
foreach(line IN LISTS changelog)
  if(line MATCHES "^ -- (.+ <[^>]+>)  (.+)$")
    set(WIRELURKER_MAINTAINER ${CMAKE_MATCH_1})
    set(release_date ${CMAKE_MATCH_2})
    break()
  endif()
endforeach()
if(NOT DEFINED release_date)
  message(FATAL_ERROR "debian/changelog: the newest entry has no trailer line")
endif()
function(wirelurker_release_date format variable)
  execute_process(COMMAND date -u -d "${release_date}" +${format}
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "debian/changelog: the newest entry's date is not one: ${release_date}")
  endif()
  set(${variable} ${date} PARENT_SCOPE)
endfunction()
wirelurker_release_date(%s WIRELURKER_RELEASE_EPOCH)
wirelurker_release_date(%F WIRELURKER_RELEASE_DAY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
