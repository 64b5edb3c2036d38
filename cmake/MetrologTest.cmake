include(GoogleTest)

# metrolog_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
# GUI tests get a QApplication, the others a QCoreApplication; both run
# headless on the offscreen platform.
function(metrolog_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE metrolog_test_main_gui ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE metrolog_test_main_core ${T_LIBS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
