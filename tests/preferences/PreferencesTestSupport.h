// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "preferences/UserDefaults.h"
#include "support/TemporaryDirectory.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace nimbrel::testing {

// User defaults over a file in a fresh folder, as $XDG_CONFIG_HOME/nimbrel would hold it.
struct DefaultsFixture {
    TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "nimbrel" / "preferences.json";

    std::shared_ptr<UserDefaults> open() const { return std::make_shared<UserDefaults>(file); }

    void writeRaw(const std::string& contents) const
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
    }

    std::string readRaw() const
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Json readJson() const { return Json::parse(readRaw()); }
};

} // namespace nimbrel::testing
