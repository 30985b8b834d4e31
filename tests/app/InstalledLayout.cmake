# SPDX-License-Identifier: Apache-2.0
# Installs the build into a staging folder, under the prefix it was
# configured with, and checks that the program, its helper, the desktop entry
# and the icon land under it where a desktop looks for them; that no library
# of ours is installed; that the polkit
# action lands where polkitd reads it whatever the prefix; and that the action
# is pkexec's for the helper installed under that prefix, for the active
# session only.
#   cmake -DBUILD_DIR=... -DSTAGING=... -DPREFIX=... -DPOLKIT_ACTION=...
#         -DHELPER_UNDER_PREFIX=... -P InstalledLayout.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${STAGING}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${STAGING}"
          ${CMAKE_COMMAND} --install "${BUILD_DIR}"
  RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(root "${STAGING}${PREFIX}")
foreach(installed
    bin/wirelurker-scanner
    bin/wirelurker-cli
    libexec/wirelurker-scanner/wirelurker-helper
    share/applications/wirelurker-scanner.desktop
    share/icons/hicolor/scalable/apps/wirelurker-scanner.svg)
  if(NOT EXISTS "${root}/${installed}")
    message(FATAL_ERROR "not installed under ${PREFIX}: ${installed}")
  endif()
endforeach()
# polkitd reads /usr/share/polkit-1/actions and nothing else.
set(action "${STAGING}/usr/share/polkit-1/actions/${POLKIT_ACTION}.policy")
if(NOT EXISTS "${action}")
  message(FATAL_ERROR "the polkit action is not where polkitd reads it: ${action}")
endif()

# The programs link every library of ours in: nothing lands in a library folder.
file(GLOB_RECURSE libraries "${root}/lib/*")
if(libraries)
  message(FATAL_ERROR "installed as libraries: ${libraries}")
endif()

file(STRINGS "${root}/share/applications/wirelurker-scanner.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=wirelurker-scanner"
             "Icon=wirelurker-scanner")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
file(READ "${action}" policy)
foreach(part "<action id=\"${POLKIT_ACTION}\">"
             "<annotate key=\"org.freedesktop.policykit.exec.path\">${HELPER_UNDER_PREFIX}</annotate>"
             "<allow_any>no</allow_any>" "<allow_inactive>no</allow_inactive>"
             "<allow_active>auth_admin_keep</allow_active>" "<message xml:lang=\"zh_CN\">")
  string(FIND "${policy}" "${part}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the polkit action lacks ${part}")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGING}")
