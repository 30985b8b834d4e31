# Installs the build into a staging folder and checks that the program, its
# helper, the desktop entry and the icon land where a desktop looks for them.
#   cmake -DBUILD_DIR=... -DSTAGING=... -P InstalledLayout.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${STAGING}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${STAGING}"
          ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
  RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(root "${STAGING}/usr")
foreach(installed
    bin/wirelurker-scanner
    libexec/wirelurker-scanner/wirelurker-helper
    share/applications/wirelurker-scanner.desktop
    share/icons/hicolor/scalable/apps/wirelurker-scanner.svg)
  if(NOT EXISTS "${root}/${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

file(STRINGS "${root}/share/applications/wirelurker-scanner.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=wirelurker-scanner"
             "Icon=wirelurker-scanner")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGING}")
