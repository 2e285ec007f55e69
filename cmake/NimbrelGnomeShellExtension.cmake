# SPDX-FileCopyrightText: 2027 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# Nimbrel's GNOME Shell extension, which shows the title as text in the top bar. GNOME Shell 45
# and later load an extension as a module, 43 and 44 as a script: both entry files are made
# around the one indicator, each in its extension folder under the build's gnome-shell/, and the
# one for the shell of this system is installed.
set(NIMBREL_GNOME_EXTENSION_UUID nimbrel@quorvane.com)
set(nimbrel_extension_source ${PROJECT_SOURCE_DIR}/Resources/gnome-shell)
file(READ ${nimbrel_extension_source}/indicator.js NIMBREL_INDICATOR)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${nimbrel_extension_source}/indicator.js)
foreach(variant modules legacy)
    if(variant STREQUAL modules)
        set(NIMBREL_SHELL_VERSIONS "\"45\", \"46\", \"47\", \"48\", \"49\"")
    else()
        set(NIMBREL_SHELL_VERSIONS "\"43\", \"44\"")
    endif()
    set(folder ${PROJECT_BINARY_DIR}/gnome-shell/${variant}/${NIMBREL_GNOME_EXTENSION_UUID})
    configure_file(${nimbrel_extension_source}/extension-${variant}.js.in ${folder}/extension.js
        @ONLY)
    configure_file(${nimbrel_extension_source}/metadata.json.in ${folder}/metadata.json @ONLY)
    configure_file(${nimbrel_extension_source}/stylesheet.css ${folder}/stylesheet.css COPYONLY)
    set(NIMBREL_GNOME_EXTENSION_${variant} ${folder})
endforeach()

# The shell's version where it is installed; without it, Debian 12's GNOME 43 on Debian 12.
set(nimbrel_shell_major 0)
find_program(NIMBREL_GNOME_SHELL gnome-shell)
if(NIMBREL_GNOME_SHELL)
    execute_process(COMMAND ${NIMBREL_GNOME_SHELL} --version OUTPUT_VARIABLE shell_version
        ERROR_QUIET)
    string(REGEX MATCH "[0-9]+" nimbrel_shell_major "${shell_version}")
elseif(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release debian_12 REGEX "^VERSION_ID=\"12\"$")
    if(debian_12)
        set(nimbrel_shell_major 43)
    endif()
endif()
if(nimbrel_shell_major GREATER 0 AND nimbrel_shell_major LESS 45)
    set(nimbrel_installed_extension ${NIMBREL_GNOME_EXTENSION_legacy})
else()
    set(nimbrel_installed_extension ${NIMBREL_GNOME_EXTENSION_modules})
endif()
install(DIRECTORY ${nimbrel_installed_extension}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)
