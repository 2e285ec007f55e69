// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FormattedByteSpeed.h"

#include <string>

namespace nimbrel {

// Bytes per second to short text with decimal units, at most two decimals and no trailing zeros,
// always with a full stop as decimal separator whatever the process locale is.
class ByteFormatter {
public:
    static const ByteFormatter& shared();

    FormattedByteSpeed format(double bytesPerSecond) const;
    std::string formatString(double bytesPerSecond) const;
};

} // namespace nimbrel
