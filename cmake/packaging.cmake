# What `cmake --install` puts in place and the Debian package CPack makes of
# it (scripts/package): the console with its menu entry and icon, the
# simulated host and the command-line tool, with their manual pages.
include(GNUInstallDirs)

# A manual page, its version filled in and compressed as Debian keeps them.
function(qavo_install_man_page source)
  get_filename_component(name "${source}" NAME)
  set(page "${CMAKE_BINARY_DIR}/man/${name}")
  configure_file("${source}" "${page}" @ONLY)
  add_custom_command(OUTPUT "${page}.gz"
    COMMAND gzip -9 -n -f -k "${page}"
    DEPENDS "${page}"
    COMMENT "Compressing ${name}")
  add_custom_target("man_${name}" ALL DEPENDS "${page}.gz")
  install(FILES "${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endfunction()

if(QAVO_UI)
  install(TARGETS qavo-console RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/qavo-console.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${PROJECT_SOURCE_DIR}/src/resources/shell/app.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
    RENAME qavo-console.svg)
  qavo_install_man_page("${PROJECT_SOURCE_DIR}/packaging/man/qavo-console.1")
endif()
if(QAVO_SIM)
  install(TARGETS qavo-host-sim RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  qavo_install_man_page("${PROJECT_SOURCE_DIR}/packaging/man/qavo-host-sim.1")
endif()

install(TARGETS qavo-cli RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
qavo_install_man_page("${PROJECT_SOURCE_DIR}/cli/qavo-cli.1")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qavo-console)
set(CPACK_PACKAGE_VENDOR "QAVO console developers")
set(CPACK_PACKAGE_CONTACT "QAVO console developers <qavo-console@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PC console of the QAVO emergency voice-alarm system")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "PC console of the QAVO emergency voice-alarm system\n"
  " The operator's console: watches every host, speaker line, contact, relay\n"
  " and paging console, puts the emergency message, the alert message or line\n"
  " audio on zone groups, acknowledges faults, edits and sends the host's\n"
  " configuration, reads and exports the event log, keeps an event history and\n"
  " an operator journal. With a simulated host to try it without hardware and\n"
  " a command-line tool for integrators.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link are found by dpkg-shlibdeps; Qt's platform
# plugins are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
