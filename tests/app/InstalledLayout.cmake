# Installs the build into a staging folder and checks that the programs, their
# helper, the desktop entry, the icon and the polkit action land where a
# desktop looks for them, that no library of ours is installed, and that the
# action is pkexec's for the helper installed under the prefix the build was
# configured with.
#   cmake -DBUILD_DIR=... -DSTAGING=... -DPOLKIT_ACTION=... -DHELPER_UNDER_PREFIX=...
#         -P InstalledLayout.cmake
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
    bin/wirelurker-cli
    libexec/wirelurker-scanner/wirelurker-helper
    share/applications/wirelurker-scanner.desktop
    share/icons/hicolor/scalable/apps/wirelurker-scanner.svg
    share/polkit-1/actions/${POLKIT_ACTION}.policy)
  if(NOT EXISTS "${root}/${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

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
file(READ "${root}/share/polkit-1/actions/${POLKIT_ACTION}.policy" policy)
foreach(part "<action id=\"${POLKIT_ACTION}\">"
             "<annotate key=\"org.freedesktop.policykit.exec.path\">${HELPER_UNDER_PREFIX}</annotate>"
             "<allow_active>auth_admin_keep</allow_active>" "<message xml:lang=\"zh_CN\">")
  string(FIND "${policy}" "${part}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the polkit action lacks ${part}")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGING}")
