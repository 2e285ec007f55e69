// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string_view>
#include <utility>

namespace nimbrel {

// The stages of a coordinator's life, from notStarted to stopped or failed, each paired below with
// a text spelled like its enumerator.
enum class ApplicationLifecycleState { notStarted, starting, running, stopping, stopped, failed };

template <>
struct EnumTraits<ApplicationLifecycleState> {
    using T = ApplicationLifecycleState;
    // The count is written out, so a seventh row does not compile until it is raised.
    static constexpr std::array<std::pair<T, std::string_view>, 6> cases{{
        {T::notStarted, "notStarted"},
        {T::starting, "starting"},
        {T::running, "running"},
        {T::stopping, "stopping"},
        {T::stopped, "stopped"},
        {T::failed, "failed"},
    }};
};

} // namespace nimbrel
