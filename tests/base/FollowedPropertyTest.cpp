// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FollowedProperty.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using nimbrel::FollowedProperty;

// The property reads its owner's storage: what a subscriber hears is always the owner's value,
// at once and each time the owner announces a change, and never after it cancels.
TEST(FollowedProperty, SubscribersHearTheOwnersValueWhenTheOwnerAnnouncesIt)
{
    std::string owned = "first";
    FollowedProperty<std::string> followed(owned);
    std::vector<std::string> heard;
    auto subscription =
        followed.subscribe([&](const std::string& value) { heard.push_back(value); });

    owned = "second";
    EXPECT_EQ(followed.get(), "second") << "it keeps no copy of its own";
    EXPECT_EQ(heard, (std::vector<std::string>{"first"})) << "told only when the owner says so";
    followed.announce();
    subscription.cancel();
    owned = "third";
    followed.announce();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
}
