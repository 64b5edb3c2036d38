# `cpack -G DEB` in the build tree makes metrolog_<version>_<arch>.deb from
# the install rules: the program, metrolog-cli, the pictures, the desktop
# entry and icon, the udev rule for the USB HID cables, the manual pages,
# and the copyright and changelog files Debian asks of every package.

# udev reads rules from lib/udev/rules.d under the prefix, not from a
# multiarch library folder, so the path is spelled out.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-metrolog.rules DESTINATION lib/udev/rules.d)

# A build tree configured earlier keeps the former placeholder, an address
# at localhost, in its cache.
if(METROLOG_PACKAGE_MAINTAINER MATCHES "@localhost>$")
  unset(METROLOG_PACKAGE_MAINTAINER CACHE)
endif()
set(METROLOG_PACKAGE_MAINTAINER "Metrolog developers <metrolog@metrolog.org>"
    CACHE STRING "The Maintainer field of the Debian package")

# Manual pages go in compressed the way Debian's tools compress them: gzip
# at its best, without the name and time of the file.
find_program(GZIP gzip REQUIRED)
set(manuals)
foreach(page metrolog.1 metrolog-cli.1)
  set(packed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${packed}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}
    VERBATIM)
  list(APPEND manuals ${packed})
endforeach()
add_custom_target(metrolog_manuals ALL DEPENDS ${manuals})
install(FILES ${manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package is made from the program's own release with Debian packaging
# around it, so it is not a native one: its version has a Debian revision,
# and its changelog is changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(METROLOG_PACKAGE_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
# The changelog's date is the time of configuring, or SOURCE_DATE_EPOCH for a
# build that must come out the same byte for byte.
string(TIMESTAMP METROLOG_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(packageDoc ${CMAKE_CURRENT_BINARY_DIR}/package-doc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright ${packageDoc}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian ${packageDoc}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${packageDoc}/changelog.Debian.gz
  COMMAND ${GZIP} -9nc ${packageDoc}/changelog.Debian > ${packageDoc}/changelog.Debian.gz
  DEPENDS ${packageDoc}/changelog.Debian
  VERBATIM)
add_custom_target(metrolog_changelog ALL DEPENDS ${packageDoc}/changelog.Debian.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME metrolog)
install(FILES ${packageDoc}/copyright ${packageDoc}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/metrolog)

set(CPACK_PACKAGE_NAME metrolog)
set(CPACK_PACKAGE_VENDOR "Metrolog")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Data logger for UNI-T UT71 multimeters")
# Lines of at most 80 characters, as dpkg shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Metrolog shows the reading of a UNI-T UT71 multimeter live, records it at\n"
  "a set interval, plots and lists the recording and exports it as a TXT, CSV,\n"
  "SQLite or Excel file. It reads the meter through its serial or USB HID\n"
  "interface cable. metrolog-cli decodes captured streams and simulates a meter.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${METROLOG_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The dependencies come from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

include(CPack)
