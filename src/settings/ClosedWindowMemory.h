// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/ResidentFilePages.h"

#include <optional>

namespace nimbrel {

// What a closed window leaves behind in memory: heap the allocator would keep for reuse, cached
// pixmaps, and the pages of Qt's widget code and of fonts that only the window used. A program
// that runs all day hands them back once the window is gone; a page it needs again is read back.
class ClosedWindowMemory {
public:
    // Notes what is in memory before a window opens; a second window opened before the first is
    // released keeps the first note.
    void windowOpening();
    // The window and its children are all gone: hands back what they brought in.
    void windowGone();

private:
    std::optional<ResidentFilePages> m_beforeOpening;
};

} // namespace nimbrel
