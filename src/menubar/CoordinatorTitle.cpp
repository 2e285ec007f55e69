/*
 * Reads the coordinator's current values on each call and keeps no state, turning them into the
 * title's content and the measured interface's name.
 */
#include "CoordinatorTitle.h"

namespace nimbrel {

MenuBarContent CoordinatorTitle::content(const ApplicationCoordinator& coordinator)
{
    return MenuBarContentBuilder::build(coordinator.preferences.get(), coordinator.pathState.get(),
                                        coordinator.latestMeasurement.get(),
                                        coordinator.dominantDirection.get());
}

std::optional<std::string>
CoordinatorTitle::measuredInterface(const ApplicationCoordinator& coordinator)
{
    // Checked first, so a snapshot still held without a path gives no name.
    if (!coordinator.pathState.get().isConnected()) {
        return std::nullopt;
    }
    if (const auto& snapshot = coordinator.currentSnapshot.get();
        snapshot && snapshot->interface()) {
        return snapshot->interface()->name();
    }
    return std::nullopt;
}

} // namespace nimbrel
