// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkInterfaceProviderError.h"

#include <cstring>

namespace nimbrel {

namespace {
// Builds the errors a statistics provider throws. The factories fix the case and errno, and the
// text is composed once at construction, so what() only returns a pointer into the stored string.
std::string describe(NetworkInterfaceProviderError::Case kind, std::int32_t errorNumber)
{
    if (kind == NetworkInterfaceProviderError::Case::noInterfacesFound) {
        return "No network interfaces were found";
    }
    // strerror's buffer may be overwritten by a later call, so it is copied into a string at once.
    return "Reading the network interfaces failed: " + std::string(std::strerror(errorNumber)) +
           " (errno " + std::to_string(errorNumber) + ")";
}
} // namespace

NetworkInterfaceProviderError::NetworkInterfaceProviderError(Case kind, std::int32_t errorNumber)
    : m_case(kind), m_errorNumber(errorNumber), m_description(describe(kind, errorNumber))
{}

NetworkInterfaceProviderError
NetworkInterfaceProviderError::enumerationFailed(std::int32_t errorNumber)
{
    return NetworkInterfaceProviderError(Case::enumerationFailed, errorNumber);
}

NetworkInterfaceProviderError NetworkInterfaceProviderError::noInterfacesFound()
{
    // The zero never shows in the text, though equality compares it.
    return NetworkInterfaceProviderError(Case::noInterfacesFound, 0);
}

} // namespace nimbrel
