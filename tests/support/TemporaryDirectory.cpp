// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemporaryDirectory.h"

#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace nimbrel::testing {

// Creates a uniquely named folder under the system's temporary path and deletes it on destruction.
TemporaryDirectory::TemporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "nimbrel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    // mkdtemp has replaced the X's in place, so this is the real name.
    m_path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace nimbrel::testing
