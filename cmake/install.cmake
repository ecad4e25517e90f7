# Installing: `cmake --install BUILD --prefix P` puts the three programs into
# P/bin, the help file and the sample family into P/share/kinfolio (where the
# program looks for the help file, relative to its own directory), and the
# manual pages into P/share/man/man1. Tests, benchmarks and the sample writer
# are not installed.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/sample.cmake)

# The build tree keeps a copy of the help file in <build>/doc, so that the
# program finds it when run from the build directory as well.
set(KF_BUILD_HELP ${CMAKE_BINARY_DIR}/doc/kinfolio.hlp)
add_custom_command(
  OUTPUT ${KF_BUILD_HELP}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/doc/kinfolio.hlp ${KF_BUILD_HELP}
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/kinfolio.hlp
  COMMENT "Copying the help file into the build tree"
  VERBATIM)
add_custom_target(kf_help ALL DEPENDS ${KF_BUILD_HELP})

install(TARGETS ${KF_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/doc/kinfolio.hlp ${KF_SAMPLE_FILES}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kinfolio)
install(FILES ${CMAKE_SOURCE_DIR}/doc/kinfolio.1 ${CMAKE_SOURCE_DIR}/doc/kinsetup.1
              ${CMAKE_SOURCE_DIR}/doc/askchar.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The GEDCOM companion's page goes with its program, once that is built here.
if(TARGET kinged)
  install(FILES ${CMAKE_SOURCE_DIR}/doc/kinged.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
