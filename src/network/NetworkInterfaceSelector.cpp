// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkInterfaceSelector.h"

#include <algorithm>

namespace nimbrel {

using Selector = NetworkInterfaceSelector;
using Result = Selector::SelectionResult;
using Type = NetworkInterface::InterfaceType;

// Picks one interface record from a list and wraps the outcome in a result whose payload fits its
// case. A requested name decides alone. Otherwise the path must be satisfied, unusable records are
// dropped, and the rules run in order: active name, active type, then priority. The first match
// returns, so each rule sees only what the earlier ones left undecided.
Result Result::selected(NetworkInterfaceStatistics statistics, SelectionReason reason)
{
    return Result(Case::selected, Selected{std::move(statistics), reason});
}

Result Result::noMatchingInterface(std::optional<std::string> requestedName)
{
    return Result(Case::noMatchingInterface, std::move(requestedName));
}

Result Result::enumerationFailed(std::string message)
{
    // Stored in the same variant alternative as a requested name, so text() reads both and only
    // kind() tells them apart.
    return Result(Case::enumerationFailed, std::optional<std::string>(std::move(message)));
}

Result Result::noActivePath()
{
    return Result(Case::noActivePath, std::monostate{});
}

Result Result::noUsableInterfaces()
{
    return Result(Case::noUsableInterfaces, std::monostate{});
}

std::optional<NetworkInterfaceStatistics> Result::selectedStatistics() const
{
    if (const auto* selected = std::get_if<Selected>(&m_payload)) {
        return selected->statistics;
    }
    return std::nullopt;
}

std::optional<Selector::SelectionReason> Result::reason() const
{
    if (const auto* selected = std::get_if<Selected>(&m_payload)) {
        return selected->reason;
    }
    return std::nullopt;
}

std::optional<std::string> Result::text() const
{
    if (const auto* text = std::get_if<std::optional<std::string>>(&m_payload)) {
        return *text;
    }
    return std::nullopt;
}

int Selector::priority(const NetworkInterfaceStatistics& statistics)
{
    // The flag outweighs the type: a wifi record flagged virtual scores 100, not 20.
    if (statistics.isVirtual()) {
        return 100;
    }
    switch (statistics.type()) {
    case Type::ethernet:
        return 10;
    case Type::wifi:
        return 20;
    case Type::cellular:
        return 30;
    case Type::other:
        return 40;
    case Type::virtual_:
        return 100;
    case Type::loopback:
        return 999;
    }
    return 40;
}

Result Selector::selectInterface(const NetworkPathState& pathState,
                                 const std::vector<NetworkInterfaceStatistics>& statistics,
                                 const std::string& requestedName) const
{
    if (!requestedName.empty()) {
        const auto named =
            std::find_if(statistics.begin(), statistics.end(),
                         [&](const auto& record) { return record.name() == requestedName; });
        // Neither usability nor loopback is checked here, so a named interface that is down is
        // still selected. A missing name does not fall back to the path's interface.
        return named != statistics.end()
                   ? Result::selected(*named, SelectionReason::requestedInterface)
                   : Result::noMatchingInterface(requestedName);
    }
    if (pathState.status() != NetworkPathState::ConnectivityStatus::satisfied) {
        return Result::noActivePath();
    }

    // Pointers into the caller's list, valid for this call; the result holds its own copy of the
    // record.
    std::vector<const NetworkInterfaceStatistics*> candidates;
    for (const auto& record : statistics) {
        if (!record.isLoopback() && record.isUsable()) {
            candidates.push_back(&record);
        }
    }
    if (candidates.empty()) {
        return Result::noUsableInterfaces();
    }

    // If the active interface is not among the candidates, for example because its record is down,
    // the search goes on with the type rule.
    if (const auto& activeName = pathState.activeInterfaceName()) {
        for (const auto* candidate : candidates) {
            if (candidate->name() == *activeName) {
                return Result::selected(*candidate, SelectionReason::activePathInterface);
            }
        }
    }

    if (const auto activeType = pathState.activeInterfaceType()) {
        std::vector<const std::string*> namesOfType;
        for (const auto& interface : pathState.availableInterfaces()) {
            if (interface.type() == *activeType) {
                namesOfType.push_back(&interface.name());
            }
        }
        // The path's own typing is tried first, by name, since a record may carry a different type
        // for the same interface. With several matches, the order of the records decides, not the
        // path's.
        for (const auto* candidate : candidates) {
            for (const auto* name : namesOfType) {
                if (candidate->name() == *name) {
                    return Result::selected(*candidate, SelectionReason::activeInterfaceTypeMatch);
                }
            }
        }
        // Reached when none of the path's names matched; now the record's own type counts.
        for (const auto* candidate : candidates) {
            if (candidate->type() == *activeType) {
                return Result::selected(*candidate, SelectionReason::activeInterfaceTypeMatch);
            }
        }
    }

    std::vector<const NetworkInterfaceStatistics*> ordered = candidates;
    // Ethernet (10) sorts before wifi (20). Equal scores go by name in byte order, so "en10" comes
    // before "en2".
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
        const int pa = priority(*a);
        const int pb = priority(*b);
        // Byte order of UTF-8 text is the order of its Unicode scalars.
        return pa != pb ? pa < pb : a->name() < b->name();
    });
    // A record typed virtual_ but not flagged also scores 100, so a flagged one can sort ahead of
    // it; this search skips past. If all are flagged, the front one is taken, which exists because
    // candidates is not empty.
    const auto firstReal = std::find_if(ordered.begin(), ordered.end(),
                                        [](const auto* record) { return !record->isVirtual(); });
    return Result::selected(firstReal != ordered.end() ? **firstReal : *ordered.front(),
                            SelectionReason::primaryUsableFallback);
}

} // namespace nimbrel
