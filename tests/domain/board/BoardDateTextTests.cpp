// SPDX-License-Identifier: GPL-3.0-or-later
// Board files spell two dates per node; the direct spelling and reading of the whole-second
// UTC form must agree with the general date parser and formatter.
#include "domain/board/Board.h"
#include "domain/board/BoardFile.h"
#include "domain/core/Date.h"
#include "domain/core/Uuid.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimeZone>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_date_text_tests {

using namespace wexly;

// Holds the text forms of dates and ids to Qt's own conversions on seeded random values, and to
// fixed tables at the edges. A date counts seconds from the start of 2001 and is written as whole
// UTC seconds, so a round trip is compared after rounding down. Out of range moments are treated
// in two ways: writing clamps them to the nearest end, reading refuses them. One test takes offset
// dates through a complete board file to show that the board reader follows the same rule.
TEST(BoardDateText, WholeSecondUTCFormMatchesTheGeneralOne)
{
    // A fixed seed makes a failing value come up again on the next run.
    QRandomGenerator random(11);
    // The fixed values sit on the edges: -978307200 is the Unix epoch, the value near -6.3e10 is
    // one second into year 1, and 252423993599 is the last second of year 9999.
    QList<double> seconds{0, -0.5, 86399.999, -978307200, -978307200.25, -63113904000.0 + 1, 252423993599.0, 1e9};
    for (int i = 0; i < 2000; ++i)
        seconds.append(random.bounded(6.0e10) - 3.0e10 + (i % 2 ? random.generateDouble() : 0));
    for (double s : seconds) {
        SCOPED_TRACE(s);
        const Date date{s};
        // Rounding down matters before 1970: -978307200.25 is -0.25 in Unix time and belongs to
        // 23:59:59 on the day before, whereas a plain cast would give second 0.
        const qint64 whole = qint64(std::floor(date.unixSeconds()));
        const QString general = QDateTime::fromSecsSinceEpoch(whole, QTimeZone::utc())
                                    .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
        EXPECT_EQ(date.iso8601(), general);
        const auto back = Date::fromISO8601(general);
        ASSERT_TRUE(back);
        // The text carries no fraction, so -0.5 reads back as -1.
        EXPECT_EQ(back->secondsSince2001, std::floor(s));
        const QDateTime parsed = QDateTime::fromString(general, Qt::ISODateWithMs);
        // Reads the same text with Qt's parser as well, so a writer and reader that shared one
        // mistake would not pass. Whole seconds of this size are exact in a double.
        EXPECT_EQ(back->unixSeconds(), double(parsed.toSecsSinceEpoch()));
    }
}

TEST(BoardDateText, OnlyRealMomentsRead)
{
    // Some of these are well formed but name no moment, such as 29 February in 2026, which is not
    // a leap year. Others differ in form only: a lower-case z, a space for the T, a sign in the
    // year or a one-digit month.
    for (const char* text : {"2026-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-01-01T24:00:01Z",
                             "2026-01-01T00:60:00Z", "0000-01-01T00:00:00Z", "2026-01-01T00:00:00z",
                             "2026-01-01 00:00:00Z", "+026-01-01T00:00:00Z", "2026-1-01T00:00:00Z"})
        EXPECT_FALSE(Date::fromISO8601(QString::fromLatin1(text))) << text;
    EXPECT_TRUE(Date::fromISO8601(u"2024-02-29T23:59:59Z"));
}

// Moments no board file can hold still write a date that reads back.
TEST(BoardDateText, MomentsBeyondTheWritableYearsWriteTheNearestEnd)
{
    // Infinities clamp like any other value too large or too small. NaN has no nearest end and is
    // written as second 0, the start of 2001. The last row is a single second past the upper end.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {1e300, "9999-12-31T23:59:59Z"},
        {HUGE_VAL, "9999-12-31T23:59:59Z"},
        {-1e300, "0001-01-01T00:00:00Z"},
        {-HUGE_VAL, "0001-01-01T00:00:00Z"},
        {std::nan(""), "2001-01-01T00:00:00Z"},
        {252423993599.0 + 1, "9999-12-31T23:59:59Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const QString text = Date{c.seconds}.iso8601();
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        EXPECT_TRUE(Date::fromISO8601(text));
    }
}

// A date read with an offset is the moment it names: written back in UTC it names the same
// moment, and one whose moment lies outside the writable years is refused, never moved.
TEST(BoardDateText, OffsetsNameTheSameMomentWrittenBack)
{
    // A positive offset is subtracted: 12:00 at +14:00 is 22:00 the day before. The range is
    // checked on the resulting UTC moment, so in year 1 13:59:59+14:00 falls one second short and
    // is refused, while 14:00:00+14:00 is exactly the first moment. Half a second after the last
    // whole second is still accepted, since writing drops the fraction.
    const struct {
        const char* text;
        const char* written; // nothing: refused
    } cases[] = {
        {"2024-06-01T12:00:00+14:00", "2024-05-31T22:00:00Z"},
        {"2024-06-01T12:00:00-12:00", "2024-06-02T00:00:00Z"},
        {"2024-06-01T12:00:00+00:00", "2024-06-01T12:00:00Z"},
        {"2024-06-01T12:00:00-00:00", "2024-06-01T12:00:00Z"},
        {"2024-06-01T12:00:00+05:45", "2024-06-01T06:15:00Z"},
        {"0001-01-01T13:59:59+14:00", nullptr},
        {"0001-01-01T14:00:00+14:00", "0001-01-01T00:00:00Z"},
        {"0001-01-01T00:00:00+14:00", nullptr},
        {"0001-01-01T00:00:00+00:01", nullptr},
        {"0001-01-01T00:00:00-01:00", "0001-01-01T01:00:00Z"},
        {"9999-12-31T23:59:59-01:00", nullptr},
        {"9999-12-31T23:59:59+01:00", "9999-12-31T22:59:59Z"},
        {"9999-12-31T23:59:59.5Z", "9999-12-31T23:59:59Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Date> read = Date::fromISO8601(QString::fromLatin1(c.text));
        if (!c.written) {
            EXPECT_FALSE(read);
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(read->iso8601(), QString::fromLatin1(c.written));
        // The moment read may hold a fraction that its text does not, as with 23:59:59.5, so it is
        // rounded down before comparing.
        EXPECT_EQ(Date::fromISO8601(read->iso8601())->secondsSince2001, std::floor(read->secondsSince2001));
    }
}

// A board file whose dates carry offsets either reads and writes every date as the moment it
// read, or is refused with the reader's error.
TEST(BoardDateText, ABoardWithOffsetDatesKeepsItsMomentsOrIsRefused)
{
    // The first and last dates are readable, the last being 00:30 UTC on the first day of year 1.
    // The other two fall outside the range, one before its start and one half an hour past its
    // end.
    for (const char* date : {"2024-06-01T12:00:00+14:00", "0001-01-01T00:00:00+14:00", "9999-12-31T23:30:00-01:00",
                             "0001-01-01T10:00:00+09:30"}) {
        SCOPED_TRACE(date);
        // The same date goes in as the board's createdAt and as the node's createdAt and
        // updatedAt. The raw string pieces open and close the quotes around it.
        const QByteArray file = QByteArrayLiteral(R"({"createdAt":")") + date +
                                R"(","edges":[],"id":"B0A4D000-0000-4000-8000-000000000001","kind":"free","name":"日付",)"
                                R"("nodes":[{"author":{"human":{"name":"佐藤"}},"createdAt":")" + date +
                                R"(","frame":[[0,0],[120,96]],"id":"00000001-0000-4000-8000-000000000000","kind":"note",)"
                                R"("props":{},"updatedAt":")" + date + R"("}],"version":1,"viewport":{"offsetX":0,"offsetY":0,"scale":1}})";
        const auto board = readBoard(QByteArrayView(file));
        const std::optional<Date> moment = Date::fromISO8601(QString::fromLatin1(date));
        // The expected outcome comes from the date parser itself, so the board reader must accept
        // exactly the dates that it accepts.
        EXPECT_EQ(board.hasValue(), moment.has_value());
        if (!board)
            continue;
        const std::optional<QByteArray> written = boardFileText(*board);
        ASSERT_TRUE(written);
        const auto again = readBoard(QByteArrayView(*written));
        ASSERT_TRUE(again);
        // Exact equality holds after the rewrite because the sample dates have no fractions.
        EXPECT_EQ(again->createdAt, *moment);
        ASSERT_EQ(again->nodes.size(), 1);
        EXPECT_EQ(again->nodes[0].createdAt, *moment);
        EXPECT_EQ(again->nodes[0].updatedAt, *moment);
    }
}

TEST(BoardDateText, UuidTextBothWays)
{
    QRandomGenerator random(5);
    for (int i = 0; i < 500; ++i) {
        // C++ leaves the order in which these arguments are evaluated open, so the ids may differ
        // between compilers despite the seed. The checks hold for any id.
        const QUuid id(random.generate(), quint16(random.generate()), quint16(random.generate()),
                       uchar(random.generate()), uchar(random.generate()), uchar(random.generate()),
                       uchar(random.generate()), uchar(random.generate()), uchar(random.generate()),
                       uchar(random.generate()), uchar(random.generate()));
        const QString text = uuidString(id);
        // Ids are written in upper case without braces, and the reader takes either case.
        EXPECT_EQ(text, id.toString(QUuid::WithoutBraces).toUpper());
        EXPECT_EQ(uuidFromString(text), id);
        EXPECT_EQ(uuidFromString(text.toLower()), id);
    }
    // Length alone is not enough: the texts with a G, with a colon and with a dash moved to the
    // end all have the right 36 characters. Braces and a trailing space are refused, not trimmed.
    for (const char* text : {"", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG",
                             "0A1B2C3D:4E5F-6071-8293-A4B5C6D7E8F9", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}",
                             "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9 ", "0A1B2C3D4E5F-6071-8293-A4B5C6D7E8F9-"})
        EXPECT_FALSE(uuidFromString(QString::fromLatin1(text))) << text;
}

} // namespace board_date_text_tests
