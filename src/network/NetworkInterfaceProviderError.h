// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace nimbrel {

// What a statistics provider reports when it cannot hand back a list.
class NetworkInterfaceProviderError : public std::exception {
public:
    enum class Case { enumerationFailed, noInterfacesFound };

    // Reading the interface list failed with this errno.
    static NetworkInterfaceProviderError enumerationFailed(std::int32_t errorNumber);
    // Only scripted providers report this.
    static NetworkInterfaceProviderError noInterfacesFound();

    Case kind() const { return m_case; }
    std::int32_t errorNumber() const { return m_errorNumber; }
    // The text the log and the selection result carry.
    const std::string& description() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

    friend bool operator==(const NetworkInterfaceProviderError& a,
                           const NetworkInterfaceProviderError& b)
    {
        return a.m_case == b.m_case && a.m_errorNumber == b.m_errorNumber;
    }

private:
    NetworkInterfaceProviderError(Case kind, std::int32_t errorNumber);

    Case m_case;
    std::int32_t m_errorNumber;
    std::string m_description;
};

} // namespace nimbrel
