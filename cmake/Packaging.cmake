# The Debian package, made by CPack's DEB generator from exactly what
# `cmake --install` installs, so every install() rule anywhere in the tree is
# in it with nothing more to say:  cpack -G DEB  in a build tree (or
# scripts/package for a release build). dpkg-shlibdeps finds its
# dependencies; the name, version and maintainer come from the changelog.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${WIRELURKER_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WIRELURKER_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the WireLurker malware and remove it")
# Lines as they stand in the control file: at most 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "WireLurker infects Macs through pirated applications and spreads from"
  "them to the iPhones they are connected to. This package finds what it"
  "installs, the leftovers it is known by and the applications it has"
  "infected, and removes them."
  ""
  "It holds a window with one button and a progress ring, and wirelurker-cli"
  "for scripts and for Mac disks examined offline from this machine (a"
  "mounted volume, a copy or a backup). Administrator rights are asked for"
  "through polkit only where a removal needs them.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # wirelurker-scanner_VERSION_ARCH.deb
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no library shows: Qt's SVG image plugin, which draws the pictures not
# drawn when the program was built; and, recommended, the administrator
# dialog a removal runs its helper through and the font the window's Chinese
# texts are set in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6 (>= ${Qt6Svg_VERSION})")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec, fonts-wqy-microhei")

# As Debian ships programs: stripped, owned by root, folders 0755.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
