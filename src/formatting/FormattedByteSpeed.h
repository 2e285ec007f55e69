// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SpeedUnit.h"
#include "base/Hashing.h"

#include <string>

namespace nimbrel {

struct FormattedByteSpeed {
    // The speed in `unit`: unrounded for bytes per second, 0 for the zero result.
    double value;
    SpeedUnit unit;
    // The number as shown, without unit.
    std::string formattedValue;
    // `formattedValue`, one space, the unit symbol.
    std::string displayString;

    friend bool operator==(const FormattedByteSpeed&, const FormattedByteSpeed&) = default;
};

} // namespace nimbrel

template <>
struct std::hash<nimbrel::FormattedByteSpeed> {
    std::size_t operator()(const nimbrel::FormattedByteSpeed& f) const noexcept
    {
        // -0 equals 0, so it must hash like 0.
        const double value = f.value == 0.0 ? 0.0 : f.value;
        return nimbrel::hashFields(value, f.unit, f.formattedValue, f.displayString);
    }
};
