// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideSlotCache.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace slide_slot_cache_tests {

using namespace wexly;

TEST(SlideSlotCache, KeysAndChanges)
{
    EXPECT_EQ(SlideSlotCache::key(QStringLiteral("<p>F</p>"), 960, 540), QStringLiteral("960x540|<p>F</p>"));
    const QString html = QStringLiteral("<wexly-frame ref=\"a\"></wexly-frame> unique to this test");
    const SlideSlotCache::Slots measured{{QStringLiteral("a"), Rect(60, 52, 840, 160)}};
    EXPECT_FALSE(SlideSlotCache::slotsOf(html, 960, 540));
    EXPECT_TRUE(SlideSlotCache::set(measured, html, 960, 540));
    EXPECT_FALSE(SlideSlotCache::set(measured, html, 960, 540));
    EXPECT_EQ(SlideSlotCache::slotsOf(html, 960, 540), measured);
    EXPECT_FALSE(SlideSlotCache::slotsOf(html, 960, 720));
    EXPECT_FALSE(SlideSlotCache::slotsOf(html + u' ', 960, 540)); // white space makes another key
    // A moved rectangle is a change; an empty map is stored as empty, not as nothing.
    EXPECT_TRUE(SlideSlotCache::set({{QStringLiteral("a"), Rect(60, 52, 840, 161)}}, html, 960, 540));
    EXPECT_TRUE(SlideSlotCache::set({}, html, 960, 540));
    EXPECT_EQ(SlideSlotCache::slotsOf(html, 960, 540), SlideSlotCache::Slots{});
}

TEST(SlideSlotCache, StartsOverPastItsLimit)
{
    // Fill the store with distinct keys until the insertion that finds more than 400 entries.
    const auto html = [](int i) { return QStringLiteral("limit test %1").arg(i); };
    for (int i = 0; i < 450; ++i)
        SlideSlotCache::set({}, html(i), 960, 540);
    // Whatever was stored before, the store was emptied at most 401 insertions ago.
    int kept = 0;
    for (int i = 0; i < 450; ++i)
        kept += SlideSlotCache::slotsOf(html(i), 960, 540).has_value();
    EXPECT_LE(kept, 401);
    EXPECT_TRUE(SlideSlotCache::slotsOf(html(449), 960, 540).has_value());
    EXPECT_FALSE(SlideSlotCache::slotsOf(html(0), 960, 540).has_value());
}

} // namespace slide_slot_cache_tests
