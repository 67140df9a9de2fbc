# What `cmake --install` puts on a system - the program, its manual page, its
# desktop entry and AppStream description, its icon in the theme sizes and its
# changelog - and the Debian package made of the same files (`make package`).

# Debian ships manual pages and changelogs compressed at the highest level,
# without a time stamp so that the same sources give the same package.
set(tessaro_docs)
foreach(doc packaging/tessaro.1 packaging/changelog)
  get_filename_component(name ${doc} NAME)
  set(gz ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/${doc} > ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/${doc}
    VERBATIM)
  list(APPEND tessaro_docs ${gz})
endforeach()
add_custom_target(tessaro_docs ALL DEPENDS ${tessaro_docs})

install(TARGETS tessaro RUNTIME DESTINATION bin)
# A plain strip keeps the compiler's .comment and .note sections, which the
# program has no use for.
install(CODE "set(tessaro_strip \"${CMAKE_STRIP}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP AND tessaro_strip)
    execute_process(COMMAND ${tessaro_strip} --remove-section=.comment --remove-section=.note
                            "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/tessaro"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
]])
install(FILES ${CMAKE_BINARY_DIR}/packaging/tessaro.1.gz DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tessaro.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tessaro.metainfo.xml DESTINATION share/metainfo
        RENAME example.orvex.tessaro.metainfo.xml)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/hicolor DESTINATION share/icons FILES_MATCHING PATTERN "*.png")
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/tessaro RENAME copyright)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/tessaro)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tessaro developers")
set(CPACK_PACKAGE_CONTACT "Tessaro developers <tessaro@orvex.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tessaro developers <tessaro@orvex.example>")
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
# The JPEG codec and Little CMS are opened by name when a picture first needs
# them, so they are named here too, at the versions of the calls used.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libjpeg62-turbo (>= 1:2.0.2), liblcms2-2 (>= 2.2+git20110628), fonts-wine, fonts-liberation")
# Qt's Wayland plugin: without it the program needs an X server (XWayland).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
