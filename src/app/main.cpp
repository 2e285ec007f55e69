// Entry point. The panel application is still being built; until then this shows what the build
// already does: the stored preferences and how speeds are written.
#include "formatting/SpeedFormatter.h"
#include "preferences/AppConfiguration.h"
#include "preferences/PreferencesStore.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <string_view>

using namespace nimbrel;

namespace {

void printVersion()
{
    std::cout << AppConfiguration::appName << ' ' << AppConfiguration::Version::versionString()
              << " (build " << AppConfiguration::Version::buildNumber() << ")\n";
}

void printStatus()
{
    PreferencesStore store;
    const AppPreferences preferences = store.loadPreferencesNow();

    printVersion();
    std::cout << "\nThe panel application is not built yet. This build has the measurement core,\n"
                 "speed formatting and stored preferences.\n\n"
              << "Preferences (" << store.userDefaults()->filePath().string() << "):\n"
              << "  displayMode                " << rawValue(preferences.displayMode) << '\n'
              << "  bothDirectionsStyle        " << rawValue(preferences.bothDirectionsStyle)
              << '\n'
              << "  manualDirection            " << rawValue(preferences.manualDirection) << '\n'
              << "  singleDirectionArrowStyle  " << rawValue(preferences.singleDirectionArrowStyle)
              << '\n'
              << "  launchAtLogin              " << (preferences.launchAtLogin ? "true" : "false")
              << "\n\nHow speeds are shown:\n";
    for (const double bytesPerSecond : {0.0, 42.5, 1234.0, 1500.0, 2'450'000.0, 3e9}) {
        const int decimals = bytesPerSecond == std::floor(bytesPerSecond) ? 0 : 1;
        std::cout << "  " << std::fixed << std::setprecision(decimals) << std::setw(12)
                  << bytesPerSecond << " bytes/s  ->  "
                  << SpeedFormatter::shared().format(bytesPerSecond) << '\n';
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view argument = argc > 1 ? argv[1] : "";
    if (argument == "--version") {
        printVersion();
        return 0;
    }
    if (argument == "--help" || argument == "-h") {
        std::cout << "Usage: nimbrel [--help | --version]\n"
                     "Shows the live network speed in the panel (in development).\n";
        return 0;
    }
    if (!argument.empty()) {
        std::cerr << "nimbrel: unknown option " << argument << " (try --help)\n";
        return 2;
    }
    printStatus();
    return 0;
}
