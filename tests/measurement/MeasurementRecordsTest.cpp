// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/NetworkDirection.h"
#include "measurement/NetworkSnapshot.h"
#include "measurement/SpeedCalculationResult.h"
#include "measurement/SpeedMeasurement.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include <gtest/gtest.h>

using namespace nimbrel;
using Type = NetworkInterface::InterfaceType;

namespace {
// NaN compares unequal to everything, itself included, so it serves only as an input here; the
// results are compared with 0.0.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// This is the smallest double above zero. Dividing even a count of 1 by it overflows to infinity,
// which the interval test below relies on.
constexpr double smallestSubnormal = std::numeric_limits<double>::denorm_min();
} // namespace

TEST(NetworkSpeed, SanitisesAnythingThatIsNotAPositiveFiniteRate)
{
    // Negative rates, NaN, both infinities and both zeros must all come out as the same plain
    // zero, so callers never need to test for a special value.
    for (const double input : {-5.0, notANumber, infinity, -infinity, 0.0, -0.0}) {
        const NetworkSpeed speed(input);
        EXPECT_EQ(speed.bytesPerSecond(), 0.0) << input;
        // -0.0 == 0.0 holds, so the equality check above would accept a negative zero. Only the
        // sign bit shows that it was normalised.
        EXPECT_FALSE(std::signbit(speed.bytesPerSecond())) << input;
        EXPECT_TRUE(speed.isZero()) << input;
        EXPECT_FALSE(speed.isPositive()) << input;
    }
    // There is no lower threshold: a subnormal rate is kept unchanged and counts as positive,
    // however small it is.
    const NetworkSpeed tiny(smallestSubnormal);
    EXPECT_EQ(tiny.bytesPerSecond(), smallestSubnormal);
    EXPECT_TRUE(tiny.isPositive());
    EXPECT_FALSE(tiny.isZero());
}

TEST(NetworkSpeed, RateFromACountOverAnInterval)
{
    struct Case {
        std::uint64_t bytes;
        double seconds;
        double expected;
    };
    // The plain row is 1500 bytes over 0.5 s, giving 3000 B/s. Zero, negative, NaN and infinite
    // intervals must give 0. The largest count, 2^64 - 1, has no exact double, which holds 53
    // significant bits, and rounds up to 2^64.
    for (const Case& c :
         {Case{1500, 0.5, 3000}, Case{1000, 0, 0}, Case{1000, -1, 0}, Case{1000, notANumber, 0},
          Case{1000, infinity, 0}, Case{0, 1, 0},
          // The count converts to the nearest double before dividing.
          Case{std::numeric_limits<std::uint64_t>::max(), 1, 18446744073709551616.0},
          // A quotient that overflows is sanitised like any other infinity.
          Case{1000, smallestSubnormal, 0}}) {
        // Exact comparison is sound because the expected values are whole numbers that a double
        // can hold.
        EXPECT_EQ(NetworkSpeed(c.bytes, c.seconds).bytesPerSecond(), c.expected)
            << c.bytes << " over " << c.seconds;
    }
}

TEST(NetworkSpeed, OrderedAndHashedByRate)
{
    EXPECT_LT(NetworkSpeed(1), NetworkSpeed(2));
    EXPECT_GE(NetworkSpeed(2), NetworkSpeed(2));
    // -1 is sanitised on construction, so it equals zero instead of sorting below it.
    EXPECT_EQ(NetworkSpeed(-1), NetworkSpeed::zero());
    // Values that compare equal must hash equally or unordered containers break. The two zeros
    // differ in their bits, so a hash of the raw input would separate them.
    EXPECT_EQ(std::hash<NetworkSpeed>{}(NetworkSpeed(-0.0)),
              std::hash<NetworkSpeed>{}(NetworkSpeed(0.0)));
}

TEST(Vocabularies, RawTextsAreExactAndInDeclarationOrder)
{
    EXPECT_EQ(fromRawValue<NetworkDirection>("download"), NetworkDirection::download);
    // Matching is case-sensitive and does not trim. A text that does not match gives an empty
    // optional, whereas decoding from JSON throws.
    for (const auto* text : {"Download", "download ", "", "DOWNLOAD"}) {
        EXPECT_EQ(fromRawValue<NetworkDirection>(text), std::nullopt) << text;
    }
    EXPECT_EQ(opposite(opposite(NetworkDirection::download)), NetworkDirection::download);
    EXPECT_EQ(opposite(NetworkDirection::upload), NetworkDirection::download);

    // The comparison covers order as well as membership, so reordering what allCases returns fails
    // here.
    EXPECT_EQ(allCases<NetworkDirection>(),
              (std::array{NetworkDirection::download, NetworkDirection::upload}));
    EXPECT_EQ(allCases<Type>(), (std::array{Type::wifi, Type::ethernet, Type::cellular,
                                            Type::loopback, Type::virtual_, Type::other}));
    // virtual is a C++ keyword, so the enumerator needs the trailing underscore; the raw text must
    // not carry it.
    EXPECT_EQ(rawValue(Type::virtual_), "virtual");
    EXPECT_EQ(fromRawValue<Type>("virtual"), Type::virtual_);
    EXPECT_EQ(allCases<BaselineResetReason>().size(), 5u);
    // Checking the last entry, and index 3 below, pins positions in the list as well as spellings.
    EXPECT_EQ(rawValue(allCases<BaselineResetReason>().back()), "intervalTooLong");
    EXPECT_EQ(rawValue(allCases<SampleRejectionReason>()[3]), "intervalTooShort");

    // Every case round-trips through its raw text and through JSON.
    for (const auto reason : allCases<SampleRejectionReason>()) {
        EXPECT_EQ(fromRawValue<SampleRejectionReason>(rawValue(reason)), reason);
        EXPECT_EQ(Json(reason), Json(std::string(rawValue(reason))));
        EXPECT_EQ(Json(reason).get<SampleRejectionReason>(), reason);
    }
}

TEST(Vocabularies, DecodingAnUnknownTextOrAnotherTypeFails)
{
    // The exception is caught by hand so that its kind can be checked. FAIL() returns from the
    // test, so a text that decodes here also skips the number case below.
    try {
        (void)Json("Upload").get<NetworkDirection>();
        FAIL() << "an unknown raw text decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    }
    // A value of the wrong JSON type is reported differently from a string that names no case: 1
    // is a typeMismatch, "Upload" is dataCorrupted.
    try {
        (void)Json(1).get<NetworkDirection>();
        FAIL() << "a number decoded as a direction";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
    }
}

TEST(NetworkInterface, DerivedValuesAndEquality)
{
    const NetworkInterface lo("lo", 1, Type::loopback);
    EXPECT_EQ(lo.id(), "lo");
    EXPECT_TRUE(lo.isLoopback());
    EXPECT_TRUE(lo.isUsable()); // the default
    EXPECT_EQ(NetworkInterface("x", std::nullopt).type(), Type::other);

    // Equality covers every detail, usability included. The speed calculator uses a looser
    // identity, under which these two would count as the same interface.
    EXPECT_NE(NetworkInterface("en0", 4, Type::wifi, true),
              NetworkInterface("en0", 4, Type::wifi, false));
    EXPECT_EQ(NetworkInterface("en0", std::nullopt, Type::wifi, true),
              NetworkInterface("en0", std::nullopt, Type::wifi, true));
    // An unknown index is a value of its own and must not collapse into index 0.
    EXPECT_NE(NetworkInterface("en0", std::nullopt), NetworkInterface("en0", 0));

    // The repeated en0/4 collapses into one entry, which needs equal hashes as well as equality;
    // en0/5 stays apart, leaving two.
    std::unordered_set<NetworkInterface> set{NetworkInterface("en0", 4), NetworkInterface("en0", 4),
                                             NetworkInterface("en0", 5)};
    EXPECT_EQ(set.size(), 2u);
}

TEST(NetworkInterface, NamesTheKernelAccepts)
{
    // The last name has 15 characters, the longest accepted, because Linux reserves 16 bytes
    // including the terminating null. Dots are fine inside a name.
    for (const char* name :
         {"lo", "eth0", "wlp2s0", "veth-measured", "enp0s31f6.100", "wg0@x", "123456789012345"}) {
        EXPECT_TRUE(NetworkInterface::isValidName(name)) << name;
    }
    // A lone "." or "..", a slash, a colon and whitespace are all refused, and the last name is
    // one character too long at 16.
    for (const char* name :
         {"", ".", "..", "../eth0", "eth0:1", "eth 0", "eth0\n", "eth\t0", "1234567890123456"}) {
        EXPECT_FALSE(NetworkInterface::isValidName(name)) << name;
    }
}

TEST(NetworkInterface, KeyedEncoding)
{
    // The dumped text is compared whole, so key order matters: name, index, type, isUsable. An
    // unknown index leaves its key out instead of writing null.
    const Json withIndex = NetworkInterface("wlan0", 3, Type::wifi, false);
    EXPECT_EQ(withIndex.dump(), R"({"name":"wlan0","index":3,"type":"wifi","isUsable":false})");
    const Json withoutIndex = NetworkInterface("tun0", std::nullopt, Type::virtual_, true);
    EXPECT_EQ(withoutIndex.dump(), R"({"name":"tun0","type":"virtual","isUsable":true})");

    EXPECT_EQ(withIndex.get<NetworkInterface>(), NetworkInterface("wlan0", 3, Type::wifi, false));
    EXPECT_EQ(withoutIndex.get<NetworkInterface>().index(), std::nullopt);
    // Reading is more lenient than writing: an explicit null index means the same as a missing
    // key.
    EXPECT_EQ(Json::parse(R"({"name":"a","index":null,"type":"other","isUsable":true})")
                  .get<NetworkInterface>()
                  .index(),
              std::nullopt);
}

TEST(NetworkInterface, DecodingErrors)
{
    using Kind = DecodingError::Kind;
    // key is the JSON key that the error must name, so a caller can tell which value was at fault.
    struct Case {
        const char* json;
        Kind kind;
        const char* key;
    };
    for (const Case& c : {
             // Index is optional, so rows may omit it without an error. -1 and 4294967296 (2^32,
             // one past the 32-bit maximum) are numbers of the right type but out of range, hence
             // dataCorrupted, while the string "1" is a typeMismatch. An array in place of the
             // object is reported against name.
             Case{R"({"index":1,"type":"wifi","isUsable":true})", Kind::keyNotFound, "name"},
             Case{R"({"name":"a","isUsable":true})", Kind::keyNotFound, "type"},
             Case{R"({"name":"a","type":"wifi"})", Kind::keyNotFound, "isUsable"},
             Case{R"({"name":"a","type":"WiFi","isUsable":true})", Kind::dataCorrupted, "type"},
             Case{R"({"name":"a","type":"wifi","isUsable":"yes"})", Kind::typeMismatch, "isUsable"},
             Case{R"({"name":7,"type":"wifi","isUsable":true})", Kind::typeMismatch, "name"},
             Case{R"({"name":"a","index":"1","type":"wifi","isUsable":true})", Kind::typeMismatch,
                  "index"},
             Case{R"({"name":"a","index":-1,"type":"wifi","isUsable":true})", Kind::dataCorrupted,
                  "index"},
             Case{R"({"name":"a","index":4294967296,"type":"wifi","isUsable":true})",
                  Kind::dataCorrupted, "index"},
             Case{R"(["a"])", Kind::typeMismatch, "name"},
         }) {
        try {
            (void)Json::parse(c.json).get<NetworkInterface>();
            // ADD_FAILURE records the failure without returning, so the remaining rows still run.
            ADD_FAILURE() << "decoded " << c.json;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.json;
            EXPECT_EQ(error.key(), c.key) << c.json;
        }
    }
}

TEST(NetworkSnapshot, ZeroAndTheClockDefaults)
{
    // Two separate calls compare equal, which shows that zero() holds fixed times and does not
    // read the clocks.
    EXPECT_EQ(NetworkSnapshot::zero(), NetworkSnapshot::zero());
    EXPECT_EQ(NetworkSnapshot::zero().timestamp().time_since_epoch().count(), 0);
    EXPECT_EQ(NetworkSnapshot::zero().interface(), std::nullopt);

    // Readings taken before and after bracket the snapshot's own defaults. The bounds are
    // inclusive because two successive readings may be equal.
    const std::uint64_t before = monotonicNowNanoseconds();
    const auto wallBefore = WallClock::now();
    const NetworkSnapshot now(0, 0, std::nullopt);
    EXPECT_NE(now, NetworkSnapshot::zero());
    EXPECT_GE(now.monotonicTimeNanoseconds(), before);
    EXPECT_LE(now.monotonicTimeNanoseconds(), monotonicNowNanoseconds());
    EXPECT_GE(now.timestamp(), wallBefore);
    EXPECT_LE(now.timestamp(), WallClock::now());

    std::unordered_set<NetworkSnapshot> set{NetworkSnapshot::zero(), NetworkSnapshot::zero(), now};
    EXPECT_EQ(set.size(), 2u);
}

TEST(SpeedMeasurement, DerivedValues)
{
    // One direction above zero is enough to make the measurement positive. The test is on the
    // exact rate, so 0.001 B/s is not treated as idle.
    const SpeedMeasurement tiny(NetworkSpeed(0), NetworkSpeed(0.001), 1.0, 5, std::nullopt);
    EXPECT_FALSE(tiny.isZero());
    EXPECT_TRUE(tiny.isPositive());
    EXPECT_EQ(tiny.uploadBytesPerSecond(), 0.001);

    const SpeedMeasurement idle(NetworkSpeed(0), NetworkSpeed(0), 1.0, 5, std::nullopt);
    EXPECT_TRUE(idle.isZero());
    EXPECT_FALSE(idle.isPositive());
    EXPECT_NE(idle, tiny);
    EXPECT_EQ(std::unordered_set<SpeedMeasurement>({idle, idle, tiny}).size(), 2u);
}

TEST(SpeedCalculationResult, CasesAndPayloads)
{
    using R = SpeedCalculationResult;
    const SpeedMeasurement m(NetworkSpeed(1), NetworkSpeed(2), 1.0, 5, std::nullopt);

    // Two results of the same kind are still unequal when their reasons differ.
    EXPECT_NE(R::sampleRejected(SampleRejectionReason::reversedTimestamp),
              R::sampleRejected(SampleRejectionReason::zeroElapsedNanoseconds));
    EXPECT_NE(R::baselineEstablished(), R::noActivePath());
    EXPECT_EQ(R::calculated(m), R::calculated(m));
    EXPECT_TRUE(R::calculated(m).isCalculated());
    EXPECT_EQ(R::calculated(m).measurement(), m);
    // A reset carries its reason and no measurement, so asking for the measurement gives an empty
    // optional.
    for (const auto reason : allCases<BaselineResetReason>()) {
        const R reset = R::baselineReset(reason);
        EXPECT_EQ(reset.measurement(), std::nullopt);
        EXPECT_FALSE(reset.isCalculated());
        EXPECT_EQ(reset.baselineResetReason(), reason);
        EXPECT_EQ(reset.kind(), R::Case::baselineReset);
    }
}
