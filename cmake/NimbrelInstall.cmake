# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# What an installation adds beside the programs and the documents: the menu entry and its D-Bus
# activation, the icons, the AppStream metainfo, the manual pages, and the licence with the
# README where documentation goes. Paths follow GNUInstallDirs, so that packagers choose them.
include(GNUInstallDirs)

set(NIMBREL_HOMEPAGE "https://quorvane.com/nimbrel/" CACHE STRING
    "The project's home page, ending in a slash; the metainfo's screenshots lie below it")
set(NIMBREL_MAINTAINER "Quorvane <nimbrel@quorvane.com>" CACHE STRING
    "Who answers for the releases and packages: a name and an address")
set(NIMBREL_APP_ID com.quorvane.Nimbrel)
set(nimbrel_desktop ${PROJECT_SOURCE_DIR}/Resources/desktop)
set(nimbrel_generated ${PROJECT_BINARY_DIR}/desktop)

configure_file(${nimbrel_desktop}/${NIMBREL_APP_ID}.metainfo.xml.in
    ${nimbrel_generated}/${NIMBREL_APP_ID}.metainfo.xml @ONLY)
# The menu entry and the D-Bus service name the installed program; they are written while
# installing, so that they follow `cmake --install --prefix`.
foreach(entry applications/${NIMBREL_APP_ID}.desktop dbus-1/services/${NIMBREL_APP_ID}.service)
    get_filename_component(entry_name ${entry} NAME)
    install(CODE "
        set(NIMBREL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        set(entry_file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/${entry}\")
        message(STATUS \"Installing: \${entry_file}\")
        configure_file(\"${nimbrel_desktop}/${entry_name}.in\" \"\${entry_file}\" @ONLY)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry_file}\")")
endforeach()
install(FILES ${nimbrel_generated}/${NIMBREL_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icons: the logo, scalable and drawn at the usual sizes, and the monochrome one for panels.
set(nimbrel_icons ${PROJECT_SOURCE_DIR}/Resources/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/Resources/AppLogo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${NIMBREL_APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${nimbrel_icons}/${size}x${size}/apps/${NIMBREL_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${nimbrel_icons}/symbolic/apps/${NIMBREL_APP_ID}-symbolic.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)

# The manual pages, compressed as distributions ship them (-n: no name or time stamp inside).
set(nimbrel_manual_pages)
foreach(page nimbrel.1 nimbrel-status-line.1)
    configure_file(${PROJECT_SOURCE_DIR}/Documentation/man/${page} ${nimbrel_generated}/${page} @ONLY)
    add_custom_command(OUTPUT ${nimbrel_generated}/${page}.gz
        COMMAND gzip -9nc ${nimbrel_generated}/${page} > ${nimbrel_generated}/${page}.gz
        DEPENDS ${nimbrel_generated}/${page}
        COMMENT "Compressing the manual page ${page}")
    list(APPEND nimbrel_manual_pages ${nimbrel_generated}/${page}.gz)
endforeach()
add_custom_target(nimbrel_manual_pages ALL DEPENDS ${nimbrel_manual_pages})
install(FILES ${nimbrel_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence, in full and in the Debian copyright format; the README; and the release history,
# compressed.
configure_file(${nimbrel_desktop}/changelog.in ${nimbrel_generated}/changelog @ONLY)
add_custom_command(OUTPUT ${nimbrel_generated}/changelog.gz
    COMMAND gzip -9nc ${nimbrel_generated}/changelog > ${nimbrel_generated}/changelog.gz
    DEPENDS ${nimbrel_generated}/changelog)
add_custom_target(nimbrel_changelog ALL DEPENDS ${nimbrel_generated}/changelog.gz)
install(FILES ${nimbrel_desktop}/copyright ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/README.md ${nimbrel_generated}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
