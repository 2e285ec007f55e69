// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Saves two alternating preference records into the given file until it is killed. After its
// first save it writes one byte to standard output, so the test knows saving has begun.
#include "preferences/PreferencesStore.h"

#include <unistd.h>

using namespace nimbrel;

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    PreferencesStore store(std::make_shared<UserDefaults>(argv[1]));
    AppPreferences other;
    other.displayMode = DisplayMode::singleDirectionAutomatic;
    other.bothDirectionsStyle = BothDirectionsStyle::withoutArrows;
    other.manualDirection = NetworkDirection::upload;
    other.singleDirectionArrowStyle = SingleDirectionArrowStyle::withoutArrows;
    other.launchAtLogin = true;

    for (unsigned long i = 0;; ++i) {
        store.savePreferencesNow(i % 2 ? AppPreferences::defaults() : other);
        if (i == 0) {
            (void)::write(STDOUT_FILENO, "!", 1);
        }
    }
}
