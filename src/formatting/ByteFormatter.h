// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FormattedByteSpeed.h"
#include "measurement/DataUnit.h"

#include <cstdint>
#include <string>

namespace nimbrel {

// Bytes per second to short text with decimal units, at most two decimals and no trailing zeros,
// always with a full stop as decimal separator whatever the process locale is. In bits, the same
// rules apply to eight times the rate, in "b/s", "Kb/s" and so on.
class ByteFormatter {
public:
    explicit ByteFormatter(DataUnit dataUnit = DataUnit::bytes) : m_dataUnit(dataUnit) {}

    // In bytes.
    static const ByteFormatter& shared();
    static const ByteFormatter& shared(DataUnit dataUnit);

    DataUnit dataUnit() const { return m_dataUnit; }
    FormattedByteSpeed format(double bytesPerSecond) const;
    std::string formatString(double bytesPerSecond) const;
    // What zero reads: "0 KB/s", or "0 Kb/s".
    std::string zeroString() const;
    // A text as wide as any this formatter gives: the most digits, in the unit of millions.
    std::string widestString() const;
    // An amount of data by the same rules, always in bytes: "512 B", "1.24 GB", "35.4 GB".
    static std::string formatAmount(std::uint64_t bytes);

private:
    DataUnit m_dataUnit;
};

} // namespace nimbrel
