# `cpack -G DEB` in the build tree makes metrolog_<version>_<arch>.deb from
# the install rules: the program, metrolog-cli, the pictures, the desktop
# entry and icon, and the udev rule for the USB HID cables.

# udev reads rules from lib/udev/rules.d under the prefix, not from a
# multiarch library folder, so the path is spelled out.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-metrolog.rules DESTINATION lib/udev/rules.d)

set(METROLOG_PACKAGE_MAINTAINER "Metrolog developers <metrolog@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME metrolog)
set(CPACK_PACKAGE_VENDOR "Metrolog")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Data logger for UNI-T UT71 multimeters")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Metrolog shows the reading of a UNI-T UT71 multimeter live, records it at\n"
  "a set interval, plots and lists the recording and exports it as a TXT, CSV,\n"
  "SQLite or Excel file. It reads the meter through its serial or USB HID interface\n"
  "cable. metrolog-cli decodes captured streams and simulates a meter.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${METROLOG_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The dependencies come from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

include(CPack)
