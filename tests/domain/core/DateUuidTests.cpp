// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Date.h"
#include "core/Uuid.h"

#include <gtest/gtest.h>

using namespace wexly;

TEST(Date, ISO8601WritesWholeSecondsInUTC)
{
    EXPECT_EQ(Date{0}.iso8601(), QStringLiteral("2001-01-01T00:00:00Z"));
    EXPECT_EQ(Date{59.999}.iso8601(), QStringLiteral("2001-01-01T00:00:59Z"));
    EXPECT_EQ(Date{-0.5}.iso8601(), QStringLiteral("2000-12-31T23:59:59Z"));
    EXPECT_EQ(Date::fromUnixSeconds(1700000000).iso8601(), QStringLiteral("2023-11-14T22:13:20Z"));
}

TEST(Date, ISO8601ReadsTheWrittenFormAndOffsets)
{
    EXPECT_EQ(Date::fromISO8601(u"2001-01-01T00:01:00Z"), Date{60});
    EXPECT_EQ(Date::fromISO8601(u"2001-01-01T09:00:00+09:00"), Date{0});
    EXPECT_EQ(Date::fromISO8601(u"2001-01-01T00:00:00.5Z"), Date{0.5});
    for (const char16_t* bad : {u"2001-01-01", u"2001-01-01T00:00:00", u"yesterday", u"", u"2001-13-01T00:00:00Z"})
        EXPECT_EQ(Date::fromISO8601(bad), std::nullopt) << QString::fromUtf16(bad).toStdString();
}

TEST(Uuid, StrictCanonicalForm)
{
    const QString upper = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    const auto id = uuidFromString(upper);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(uuidFromString(upper.toLower()), id);
    EXPECT_EQ(uuidString(*id), upper);
    for (const QString& bad : {QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
                               QStringLiteral("6F9619FF8B86D011B42D00C04FC964FF"),
                               QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FG"), QString()})
        EXPECT_EQ(uuidFromString(bad), std::nullopt) << bad.toStdString();
}
