// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace nimbrel {

// Asks NetworkManager on the system bus whether the primary connection is metered. Nothing when
// there is no system bus or NetworkManager does not run: then nothing is known.
std::optional<bool> networkManagerReportsMetered();

} // namespace nimbrel
