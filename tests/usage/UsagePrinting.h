// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "usage/UsageDatabase.h"

#include <ostream>

namespace nimbrel {

// For GoogleTest's messages: bytes as numbers rather than raw memory.
inline void PrintTo(const ByteCounts& bytes, std::ostream* out)
{
    *out << "{down " << bytes.downloadBytes << ", up " << bytes.uploadBytes << "}";
}

inline void PrintTo(const UsageRow& row, std::ostream* out)
{
    *out << "{" << row.period << " " << row.interface << " ";
    PrintTo(row.bytes, out);
    *out << "}";
}

} // namespace nimbrel
