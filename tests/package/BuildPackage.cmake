# Makes the Debian package of a build tree, afresh, as scripts/package does:
#   cmake -DCONFIG=.../CPackConfig.cmake -DDIRECTORY=... -DPACKAGE=... -P BuildPackage.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${DIRECTORY}")
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config "${CONFIG}" -B "${DIRECTORY}"
                RESULT_VARIABLE failed)
if(failed OR NOT EXISTS "${PACKAGE}")
  message(FATAL_ERROR "cpack made no ${PACKAGE}")
endif()
