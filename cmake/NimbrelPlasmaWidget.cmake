# SPDX-FileCopyrightText: 2027 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# Nimbrel's Plasma widget, which shows the title as text in a Plasma 6 panel or its system tray:
# a package of QML, made under the build's plasma/ and installed among Plasma's widgets. Debian
# 12 has Plasma 5, which cannot load it; there the tray's painted icon stays.
set(NIMBREL_PLASMA_WIDGET_ID com.quorvane.nimbrel)
set(nimbrel_widget_source ${PROJECT_SOURCE_DIR}/Resources/plasma/${NIMBREL_PLASMA_WIDGET_ID})
set(NIMBREL_PLASMA_WIDGET ${PROJECT_BINARY_DIR}/plasma/${NIMBREL_PLASMA_WIDGET_ID})
configure_file(${nimbrel_widget_source}/metadata.json.in ${NIMBREL_PLASMA_WIDGET}/metadata.json
    @ONLY)
configure_file(${nimbrel_widget_source}/contents/ui/main.qml
    ${NIMBREL_PLASMA_WIDGET}/contents/ui/main.qml COPYONLY)

set(NIMBREL_PLASMA_5 OFF)
if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release debian_12 REGEX "^VERSION_ID=\"12\"$")
    if(debian_12)
        set(NIMBREL_PLASMA_5 ON)
    endif()
endif()
if(NOT NIMBREL_PLASMA_5)
    install(DIRECTORY ${NIMBREL_PLASMA_WIDGET} DESTINATION ${CMAKE_INSTALL_DATADIR}/plasma/plasmoids)
endif()
