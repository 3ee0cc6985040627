// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/Date.h"
#include "domain/core/Uuid.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QRandomGenerator>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace date_uuid_tests {

using namespace wexly;

TEST(Date, ISO8601WritesWholeSecondsInUTC)
{
    EXPECT_EQ(Date{0}.iso8601(), QStringLiteral("2001-01-01T00:00:00Z"));
    EXPECT_EQ(Date{59.999}.iso8601(), QStringLiteral("2001-01-01T00:00:59Z"));
    EXPECT_EQ(Date{-0.5}.iso8601(), QStringLiteral("2000-12-31T23:59:59Z"));
    EXPECT_EQ(Date::fromUnixSeconds(1700000000).iso8601(), QStringLiteral("2023-11-14T22:13:20Z"));
}

// The day is worked out without QDate; it must be QDate's day across every readable year.
TEST(Date, ISO8601DaysAreTheCalendarsFromYearOneTo9999)
{
    const qint64 first = QDate(1, 1, 1).toJulianDay(), last = QDate(9999, 12, 31).toJulianDay();
    QList<qint64> days{first, last, QDate(1900, 2, 28).toJulianDay(), QDate(1900, 3, 1).toJulianDay(),
                       QDate(2000, 2, 29).toJulianDay(), QDate(1970, 1, 1).toJulianDay(), QDate(1969, 12, 31).toJulianDay()};
    for (qint64 day = first; day <= last; day += 367)
        days.append(day);
    for (const qint64 day : days) {
        const QDate date = QDate::fromJulianDay(day);
        const qint64 seconds = (day - QDate(1970, 1, 1).toJulianDay()) * 86400 + 3723;
        const QString expected = QStringLiteral("%1-%2-%3T01:02:03Z")
                                     .arg(date.year(), 4, 10, QLatin1Char('0'))
                                     .arg(date.month(), 2, 10, QLatin1Char('0'))
                                     .arg(date.day(), 2, 10, QLatin1Char('0'));
        ASSERT_EQ(Date::fromUnixSeconds(double(seconds)).iso8601(), expected) << day;
    }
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

// Ids are read from UTF-8 in place; that must read exactly what the text's UTF-16 form reads,
// also where a character beyond ASCII makes the byte and unit counts differ.
TEST(Uuid, UTF8FormReadsAsTheTextDoes)
{
    for (const QString& text :
         {QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"), QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"),
          QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964F\u00e9"), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964\u00e9"),
          QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964F\uff26"), QStringLiteral("6F9619FF_8B86-D011-B42D-00C04FC964FF"),
          QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), QString()}) {
        const QByteArray utf8 = text.toUtf8();
        EXPECT_EQ(uuidFromUtf8(utf8), uuidFromString(text)) << utf8.toStdString();
    }
    // Every character next to a digit's range, anywhere, and ids in both cases.
    const QByteArray near("0123456789abcdefABCDEF/:@G`g-{\x7f\xc1\xe6\xb0");
    QRandomGenerator random(36);
    for (int round = 0; round < 20000; ++round) {
        QByteArray utf8 = uuidString(QUuid::createUuid()).toLatin1();
        if (round % 2)
            utf8 = utf8.toLower();
        for (int changes = int(random.bounded(3)); changes > 0; --changes)
            utf8[random.bounded(36)] = near[random.bounded(int(near.size()))];
        ASSERT_EQ(uuidFromUtf8(utf8), uuidFromString(QString::fromLatin1(utf8))) << utf8.toStdString();
    }
}

// Each field lands where the text puts it, and every kind of damage is refused by both readers.
TEST(Uuid, FieldsAndMalformedTexts)
{
    const QByteArray good("01234567-89AB-CDEF-0123-456789abcdef");
    const std::optional<QUuid> id = uuidFromUtf8(good);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, QUuid(0x01234567, 0x89ab, 0xcdef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef));
    EXPECT_EQ(uuidFromUtf8(good.toLower()), id);
    EXPECT_EQ(uuidFromUtf8(good.toUpper()), id);

    QList<QByteArray> bad{"", good.left(35), good + "0", "0" + good, good.left(35) + " ", "{" + good.left(34) + "}",
                          QByteArray(good).replace('-', ""), QByteArray(good).replace('-', '_')};
    // A bad character in each group's first, inner and last digit, as letters just past 'F'/'f',
    // just before '0', just past '9' and beyond ASCII.
    for (const int at : {0, 3, 7, 9, 12, 14, 17, 19, 22, 24, 29, 35}) {
        for (const char c : {'G', 'g', '/', ':', '@', '`', '-', ' ', '\xc3'}) {
            QByteArray text = good;
            text[at] = c;
            bad.append(text);
        }
    }
    // A dash one place early or late, and a digit where a dash belongs.
    for (const int dash : {8, 13, 18, 23}) {
        for (const int shift : {-1, 1}) {
            QByteArray text = good;
            std::swap(text[dash], text[dash + shift]);
            bad.append(text);
        }
        QByteArray text = good;
        text[dash] = 'A';
        bad.append(text);
    }
    for (const QByteArray& text : std::as_const(bad)) {
        EXPECT_EQ(uuidFromUtf8(text), std::nullopt) << text.toStdString();
        EXPECT_EQ(uuidFromString(QString::fromLatin1(text)), std::nullopt) << text.toStdString();
    }
}

} // namespace date_uuid_tests
