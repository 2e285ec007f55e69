// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkInterfaceStatistics.h"
#include "NetworkPathState.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nimbrel {

// Chooses the one interface to measure: the one the current network path uses, or the one the
// user named.
class NetworkInterfaceSelector {
public:
    enum class SelectionReason {
        activePathInterface,
        activeInterfaceTypeMatch,
        primaryUsableFallback,
        requestedInterface
    };

    class SelectionResult {
    public:
        enum class Case {
            selected,
            noMatchingInterface,
            enumerationFailed,
            noActivePath,
            noUsableInterfaces
        };

        static SelectionResult selected(NetworkInterfaceStatistics statistics,
                                        SelectionReason reason);
        // The interface the user named is not present.
        static SelectionResult noMatchingInterface(std::optional<std::string> requestedName);
        static SelectionResult enumerationFailed(std::string message);
        static SelectionResult noActivePath();
        static SelectionResult noUsableInterfaces();

        Case kind() const { return m_case; }
        std::optional<NetworkInterfaceStatistics> selectedStatistics() const;
        bool isSelected() const { return m_case == Case::selected; }
        std::optional<SelectionReason> reason() const;
        // The requested name of noMatchingInterface, or the message of enumerationFailed.
        std::optional<std::string> text() const;

        friend bool operator==(const SelectionResult&, const SelectionResult&) = default;

    private:
        struct Selected {
            NetworkInterfaceStatistics statistics;
            SelectionReason reason;
            friend bool operator==(const Selected&, const Selected&) = default;
        };
        using Payload = std::variant<std::monostate, Selected, std::optional<std::string>>;

        SelectionResult(Case kind, Payload payload) : m_case(kind), m_payload(std::move(payload)) {}

        Case m_case;
        Payload m_payload;
    };

    // Lower is preferred by the fallback rule.
    static int priority(const NetworkInterfaceStatistics& statistics);

    // With a `requestedName`, that interface whatever the path says, found by its name (so again
    // after it was deleted and created anew); without, the path's.
    SelectionResult selectInterface(const NetworkPathState& pathState,
                                    const std::vector<NetworkInterfaceStatistics>& statistics,
                                    const std::string& requestedName = {}) const;
};

template <>
struct EnumTraits<NetworkInterfaceSelector::SelectionReason> {
    using T = NetworkInterfaceSelector::SelectionReason;
    static constexpr std::array<std::pair<T, std::string_view>, 4> cases{{
        {T::activePathInterface, "activePathInterface"},
        {T::activeInterfaceTypeMatch, "activeInterfaceTypeMatch"},
        {T::primaryUsableFallback, "primaryUsableFallback"},
        {T::requestedInterface, "requestedInterface"},
    }};
};

} // namespace nimbrel
