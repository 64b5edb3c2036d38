# METROLOG_HARDENING compiles and links with the hardening flags Debian
# builds its packages with (dpkg-buildflags with hardening=+all: stack
# protector, fortified library calls, read-only relocations bound at start)
# and with control-flow protection, which dpkg-buildflags leaves out on some
# architectures. Their -g and -O levels are left to the build type.
option(METROLOG_HARDENING "Compile and link with Debian's hardening flags, as the package is built" OFF)

if(METROLOG_HARDENING)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g|O.*)$")
    set(METROLOG_HARDENING_${kind} ${flags})
  endforeach()
  add_compile_options(${METROLOG_HARDENING_CPPFLAGS} ${METROLOG_HARDENING_CXXFLAGS} -fcf-protection)
  add_link_options(${METROLOG_HARDENING_LDFLAGS})
  list(JOIN METROLOG_HARDENING_CPPFLAGS " " shown)
  list(JOIN METROLOG_HARDENING_CXXFLAGS " " compiled)
  list(JOIN METROLOG_HARDENING_LDFLAGS " " linked)
  message(STATUS "Hardening: ${shown} ${compiled} -fcf-protection, linked with ${linked}")
endif()
