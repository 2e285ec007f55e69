// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for loading the preferences file: any bytes in preferences.json must load,
// or be set aside, without a crash, a leak or undefined behaviour, and leave a JSON object.
#include "preferences/UserDefaults.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QLoggingCategory>

namespace {

std::filesystem::path folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every invalid input would print a warning.
    QLoggingCategory::setFilterRules(QStringLiteral("nimbrel.*=false"));
    char pattern[] = "/tmp/nimbrel-fuzz-XXXXXX";
    folder = ::mkdtemp(pattern);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto file = folder / "preferences.json";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    nimbrel::UserDefaults defaults(file);
    for (const char* key : {"displayMode", "launchAtLogin", "x"}) {
        (void)defaults.object(key);
        (void)defaults.string(key);
        (void)defaults.boolean(key);
    }
    defaults.set("displayMode", "bothDirections");
    defaults.reload();
    if (!defaults.string("displayMode")) {
        std::abort(); // the saved value must read back
    }
    return 0;
}
