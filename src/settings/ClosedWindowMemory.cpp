// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClosedWindowMemory.h"

#include <utility>

#include <QPixmapCache>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace nimbrel {

void ClosedWindowMemory::windowOpening()
{
    // The note is read once for each round of windows, before their code and fonts are loaded.
    if (!m_beforeOpening) {
        m_beforeOpening = ResidentFilePages::read();
    }
}

void ClosedWindowMemory::windowGone()
{
    // Taking the note out leaves the member empty, so the next opening reads afresh.
    const auto beforeOpening = std::exchange(m_beforeOpening, std::nullopt);
    if (!beforeOpening) {
        return;
    }
    // Cached pixmaps go first, so that the trim can also return heap they held.
    QPixmapCache::clear();
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
    ResidentFilePages::releaseAddedSince(*beforeOpening);
}

} // namespace nimbrel
