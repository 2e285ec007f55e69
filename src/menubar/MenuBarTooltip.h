#pragma once

#include <optional>
#include <string>

namespace nimbrel {

// The tooltip of the status item and of the status line: the title, then what is measured.
struct MenuBarTooltip {
    MenuBarTooltip() = delete;

    static std::string text(const std::string& title, bool isConnected,
                            const std::optional<std::string>& interfaceName);
};

} // namespace nimbrel
