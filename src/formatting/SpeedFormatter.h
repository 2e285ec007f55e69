// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteFormatter.h"
#include "measurement/NetworkSpeed.h"

#include <string>

namespace nimbrel {

// The formatter the status item uses for each direction. The type-level operations are those of
// `SpeedFormatter::shared()`.
class SpeedFormatter {
public:
    explicit SpeedFormatter(ByteFormatter byteFormatter = ByteFormatter())
        : m_byteFormatter(byteFormatter)
    {}

    // In bytes.
    static const SpeedFormatter& shared();
    static const SpeedFormatter& shared(DataUnit dataUnit);

    const ByteFormatter& byteFormatter() const { return m_byteFormatter; }

    std::string format(double bytesPerSecond) const;
    std::string format(NetworkSpeed speed) const;
    FormattedByteSpeed formatDetails(double bytesPerSecond) const;
    FormattedByteSpeed formatDetails(NetworkSpeed speed) const;

private:
    ByteFormatter m_byteFormatter;
};

} // namespace nimbrel
