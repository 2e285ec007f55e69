# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# The build number defaults to the number of commits, so every landed change counts up.
if(NIMBREL_BUILD_NUMBER STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(
            COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
            WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
            OUTPUT_VARIABLE NIMBREL_RESOLVED_BUILD_NUMBER
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
    endif()
else()
    set(NIMBREL_RESOLVED_BUILD_NUMBER "${NIMBREL_BUILD_NUMBER}")
endif()
