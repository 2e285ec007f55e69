// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SpeedMeasurement.h"
#include "base/EnumTraits.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace nimbrel {

// Why the calculator replaced its baseline without producing speeds. `disconnected` and
// `manualReset` complete the vocabulary; nothing produces them yet.
enum class BaselineResetReason {
    // Also used when just one of the two snapshots has an interface.
    interfaceChanged,
    // Either the received or the transmitted counter fell below its baseline value.
    counterDecreased,
    disconnected,
    manualReset,
    // More time passed than the calculator's configured maximum; without a maximum this does not
    // occur.
    intervalTooLong
};

template <>
struct EnumTraits<BaselineResetReason> {
    using T = BaselineResetReason;
    // The size is written out, so a new enumerator needs both a row and a larger count. A count
    // without its row would leave an entry with an empty name that repeats the first enumerator.
    static constexpr std::array<std::pair<T, std::string_view>, 5> cases{{
        {T::interfaceChanged, "interfaceChanged"},
        {T::counterDecreased, "counterDecreased"},
        {T::disconnected, "disconnected"},
        {T::manualReset, "manualReset"},
        {T::intervalTooLong, "intervalTooLong"},
    }};
};

// Why a snapshot was refused. There is no minimum interval, so `intervalTooShort` only completes
// the vocabulary.
enum class SampleRejectionReason {
    // Both snapshots carry the same monotonic instant; the calculator keeps its baseline, as it
    // does for the next two reasons.
    zeroElapsedNanoseconds,
    reversedTimestamp,
    nonFiniteElapsedSeconds,
    intervalTooShort,
    // The one rejection after which the calculator takes the refused snapshot as its new baseline.
    nonFiniteCalculatedSpeed
};

template <>
struct EnumTraits<SampleRejectionReason> {
    using T = SampleRejectionReason;
    static constexpr std::array<std::pair<T, std::string_view>, 5> cases{{
        {T::zeroElapsedNanoseconds, "zeroElapsedNanoseconds"},
        {T::reversedTimestamp, "reversedTimestamp"},
        {T::nonFiniteElapsedSeconds, "nonFiniteElapsedSeconds"},
        {T::intervalTooShort, "intervalTooShort"},
        {T::nonFiniteCalculatedSpeed, "nonFiniteCalculatedSpeed"},
    }};
};

// The outcome of one speed calculation.
class SpeedCalculationResult {
public:
    // Tells the outcomes apart even where the payload cannot: baselineEstablished and noActivePath
    // both carry none. The other three each have their own payload type.
    enum class Case {
        calculated,
        baselineReset,
        sampleRejected,
        baselineEstablished,
        noActivePath
    };

    // The factories are the way to build a result from outside the class, and each pairs its case
    // with the matching payload type.
    static SpeedCalculationResult calculated(SpeedMeasurement measurement)
    {
        return {Case::calculated, std::move(measurement)};
    }
    static SpeedCalculationResult baselineReset(BaselineResetReason reason)
    {
        return {Case::baselineReset, reason};
    }
    static SpeedCalculationResult sampleRejected(SampleRejectionReason reason)
    {
        return {Case::sampleRejected, reason};
    }
    // The empty braces make a default Payload, which holds its first alternative, std::monostate,
    // so all three optional accessors return nullopt.
    static SpeedCalculationResult baselineEstablished() { return {Case::baselineEstablished, {}}; }
    static SpeedCalculationResult noActivePath() { return {Case::noActivePath, {}}; }

    Case kind() const { return m_case; }
    bool isCalculated() const { return m_case == Case::calculated; }
    // The speeds of a `calculated` result; absent for every other case.
    std::optional<SpeedMeasurement> measurement() const;
    std::optional<BaselineResetReason> baselineResetReason() const;
    std::optional<SampleRejectionReason> sampleRejectionReason() const;

    // Compares the case and the payload, so two calculated results are equal only if their
    // measurements match exactly.
    friend bool operator==(const SpeedCalculationResult&, const SpeedCalculationResult&) = default;

private:
    using Payload =
        std::variant<std::monostate, SpeedMeasurement, BaselineResetReason, SampleRejectionReason>;

    // Private because nothing here checks that the kind fits the payload.
    SpeedCalculationResult(Case kind, Payload payload) : m_case(kind), m_payload(std::move(payload))
    {}

    Case m_case;
    // std::monostate must stay the first alternative, since the results without a payload rely on
    // it being the default.
    Payload m_payload;
};

} // namespace nimbrel
