// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeedCalculationResult.h"

namespace nimbrel {

namespace {
// Copies the payload out when the variant holds a T and gives nullopt otherwise. T has to occur
// exactly once among the alternatives, or std::get_if does not compile.
template <typename T, typename Variant>
std::optional<T> payloadAs(const Variant& payload)
{
    if (const T* value = std::get_if<T>(&payload)) {
        return *value;
    }
    return std::nullopt;
}
} // namespace

// This and the two accessors below look at the payload, not at m_case.
std::optional<SpeedMeasurement> SpeedCalculationResult::measurement() const
{
    return payloadAs<SpeedMeasurement>(m_payload);
}

std::optional<BaselineResetReason> SpeedCalculationResult::baselineResetReason() const
{
    return payloadAs<BaselineResetReason>(m_payload);
}

std::optional<SampleRejectionReason> SpeedCalculationResult::sampleRejectionReason() const
{
    return payloadAs<SampleRejectionReason>(m_payload);
}

} // namespace nimbrel
