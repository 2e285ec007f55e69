// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeedFormatter.h"

namespace nimbrel {

const SpeedFormatter& SpeedFormatter::shared()
{
    static const SpeedFormatter instance;
    return instance;
}

std::string SpeedFormatter::format(double bytesPerSecond) const
{
    return m_byteFormatter.formatString(bytesPerSecond);
}

std::string SpeedFormatter::format(NetworkSpeed speed) const
{
    return format(speed.bytesPerSecond());
}

FormattedByteSpeed SpeedFormatter::formatDetails(double bytesPerSecond) const
{
    return m_byteFormatter.format(bytesPerSecond);
}

FormattedByteSpeed SpeedFormatter::formatDetails(NetworkSpeed speed) const
{
    return formatDetails(speed.bytesPerSecond());
}

} // namespace nimbrel
