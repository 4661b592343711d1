# What `cmake --install` puts where, in two components, and the Debian
# packages CPack makes of them: "dovane" (the app) and "dovane-server".

# The app looks for its web engine module beside itself, so both live in a
# folder of their own; the command is a link to it (the program resolves
# the link to find its folder).
install(TARGETS dovane RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/dovane COMPONENT app)
install(TARGETS dovane_webengine LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/dovane COMPONENT app)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ../${CMAKE_INSTALL_LIBDIR}/dovane/dovane ${CMAKE_BINARY_DIR}/packaging/dovane SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/dovane DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/com.corveltech.dovane.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/com.corveltech.dovane.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT app)

install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/dovane-server.service
  DESTINATION lib/systemd/system COMPONENT server)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/server.json DESTINATION /etc/dovane COMPONENT server)
install(FILES ${CMAKE_SOURCE_DIR}/docs/household.md ${CMAKE_SOURCE_DIR}/docs/server.md
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/dovane-server COMPONENT server)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dovane)
set(CPACK_PACKAGE_VENDOR "Dovane")
set(CPACK_PACKAGE_CONTACT "Dovane maintainers <maintainers@dovane.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL app server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_APP_PACKAGE_NAME dovane)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION x11)
# Qt loads these as plugins, which the library scan cannot see (the X11
# platform and the TLS backends come with libqt6gui6 and libqt6network6);
# the pages are Chinese, which a system without CJK fonts shows as boxes.
set(CPACK_DEBIAN_APP_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6svg6, fonts-noto-cjk")
# WebP pictures, Qt's own dialogs in Chinese, emoji in notes and names.
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, qt6-translations-l10n, fonts-noto-color-emoji")
set(CPACK_COMPONENT_APP_DESCRIPTION "Dovane, personal bookkeeping\nBills, budgets, accounts and shared books, on this computer or with\na household's own Dovane server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME dovane-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "libqt6sql6-psql")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Dovane's own server\nAccounts, synchronisation, shared books and files for a household's\nDovane apps, run as a systemd service with its data in /var/lib/dovane.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/dist/linux/debian-server/postinst
  ${CMAKE_SOURCE_DIR}/dist/linux/debian-server/prerm
  ${CMAKE_SOURCE_DIR}/dist/linux/debian-server/postrm
  ${CMAKE_SOURCE_DIR}/dist/linux/debian-server/conffiles)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
