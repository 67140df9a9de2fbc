# What `cmake --install` puts on a system - the program, its desktop entry and
# its icon in the theme sizes - and the Debian package made of the same files
# (`make package`).

install(TARGETS tessaro RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tessaro.desktop DESTINATION share/applications)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/hicolor DESTINATION share/icons FILES_MATCHING PATTERN "*.png")
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/tessaro RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tessaro developers")
set(CPACK_PACKAGE_CONTACT "The Tessaro developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "five small tools in one window")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_PACKAGE_DESCRIPTION "Orvex Tessaro gathers a table of the 8-bit character codes, a Morse code
translator, a viewer for BMP, ICO and JPEG pictures, a colour value tool with
a small reel game, and a generator of binary words in one borderless window.")
# The packages of the libraries are read off the program itself (the Qt
# platform plugin comes with libqt6gui6); the fonts are loaded by file name at
# run time, so nothing but this list asks for them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, fonts-liberation")
# Qt's Wayland plugin: without it the program needs an X server (XWayland).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
