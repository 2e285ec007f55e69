#pragma once

#include "MenuBarContent.h"
#include "app/ApplicationCoordinator.h"

#include <optional>
#include <string>

namespace nimbrel {

// What the status item and the status line both read off the coordinator.
struct CoordinatorTitle {
    CoordinatorTitle() = delete;

    // The content for the coordinator's current preferences, path, measurement and direction.
    static MenuBarContent content(const ApplicationCoordinator& coordinator);
    // The interface being measured: absent without a path or before the first snapshot.
    static std::optional<std::string> measuredInterface(const ApplicationCoordinator& coordinator);
};

} // namespace nimbrel
