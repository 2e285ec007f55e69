// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeedFormatter.h"

namespace nimbrel {

// Passes speeds on to a byte formatter and returns either its display text or its full result. The
// overloads taking a NetworkSpeed unwrap it to bytes per second and call the plain ones, so both
// give the same text.
const SpeedFormatter& SpeedFormatter::shared()
{
    return shared(DataUnit::bytes);
}

const SpeedFormatter& SpeedFormatter::shared(DataUnit dataUnit)
{
    // Built once, on first use, and kept until the program ends, so callers may hold the
    // reference. Each holds its own copy of the byte formatter.
    static const SpeedFormatter inBytes(ByteFormatter::shared(DataUnit::bytes));
    static const SpeedFormatter inBits(ByteFormatter::shared(DataUnit::bits));
    return dataUnit == DataUnit::bits ? inBits : inBytes;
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
