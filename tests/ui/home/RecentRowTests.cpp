// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/localization/UIText.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Theme.h"
#include "ui/home/RecentRow.h"
#include "ui/home/RelativeDate.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace recent_row_tests {

using namespace wexly;

namespace {

// Reads a fixed moment for the tables. The result is dereferenced unchecked, so the text must be a
// valid ISO 8601 date.
Date at(const char* iso)
{
    return *Date::fromISO8601(QString::fromLatin1(iso));
}

QStringList titles(const QList<PopUpItem>& items)
{
    QStringList result;
    for (const PopUpItem& item : items)
        result << item.title;
    return result;
}

// Runs the item's action without a menu on screen. The item must be an action; std::get throws for
// any other kind.
void run(const PopUpItem& item)
{
    std::get<PopUpItem::Action>(item.kind).run();
}

} // namespace

TEST(RecentRow, AbbreviateShowsTheHoldingFolderWithHomeAsTilde)
{
    struct Case {
        const char* path;
        const char* location;
    };
    const QString home = QStringLiteral("/home/ab");
    for (const Case& c : {Case{"/home/ab/Projects/app", "~/Projects"}, Case{"/home/ab/app", "~"}, Case{"/home/ab", ""},
                          Case{"/home/ab/app/", "~"}, Case{"/mnt/disk/app", "/mnt/disk"},
                          // Sharing the first characters of the home path is not being inside it.
                          Case{"/home/abc/app", "/home/abc"}, Case{"/app", "/"}, Case{"/", "/"}, Case{"app", ""},
                          Case{"", ""}}) {
        // The last folder is dropped first, then a leading home path becomes a tilde:
        // /home/ab/Projects/app gives /home/ab/Projects and then ~/Projects. A trailing slash does
        // not count as a further level. The home folder itself and a bare name have no location to
        // show, while the root stays as it is.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RecentRow::abbreviate(QString::fromUtf8(c.path), home), QString::fromUtf8(c.location));
    }
    // The last slash is ignored here too; otherwise the name would come out empty.
    EXPECT_EQ(RecentRow::folderName(QStringLiteral("/home/ab/app/")), "app");
    EXPECT_EQ(RecentRow::folderName(QStringLiteral("/home/ab/プロジェクト")), QStringLiteral("プロジェクト"));
}

TEST(RelativeDate, NamesTheLargestCalendarUnitInEnglishAndJapanese)
{
    struct Case {
        const char* date;
        const char* english;
        const char* japanese;
    };
    // A fixed now and an explicit zone keep the table independent of the day and the machine it
    // runs on.
    const Date now = at("2026-03-15T12:00:00Z");
    const QTimeZone utc = QTimeZone::utc();
    // The largest unit that has fully passed is named, and the rest is dropped. 13:00 on the day
    // before is 23 hours ago, so it stays in hours though the date differs; 11:00 is 25 hours ago
    // and becomes yesterday. 25 February is 18 days back, which makes 2 weeks, and 10 December is
    // 3 months and 5 days back, which makes 3 months.
    for (const Case& c : {
             Case{"2026-03-15T12:00:00Z", "now", "今"},
             Case{"2026-03-15T11:59:30Z", "30 sec. ago", "30 秒前"},
             Case{"2026-03-15T11:55:00Z", "5 min. ago", "5 分前"},
             Case{"2026-03-15T09:00:00Z", "3 hr. ago", "3 時間前"},
             Case{"2026-03-14T13:00:00Z", "23 hr. ago", "23 時間前"},
             Case{"2026-03-14T11:00:00Z", "yesterday", "昨日"},
             Case{"2026-03-13T12:00:00Z", "2 days ago", "一昨日"},
             Case{"2026-03-11T12:00:00Z", "4 days ago", "4 日前"},
             Case{"2026-03-08T12:00:00Z", "last wk.", "先週"},
             Case{"2026-02-25T12:00:00Z", "2 wk. ago", "2 週間前"},
             Case{"2026-02-15T12:00:00Z", "last mo.", "先月"},
             Case{"2025-12-10T12:00:00Z", "3 mo. ago", "3 か月前"},
             Case{"2025-03-15T12:00:00Z", "last yr.", "昨年"},
             Case{"2023-01-01T00:00:00Z", "3 yr. ago", "3 年前"},
             Case{"2026-03-15T14:00:00Z", "in 2 hr.", "2 時間後"},
             Case{"2026-03-16T12:00:00Z", "tomorrow", "明日"},
             Case{"2026-03-17T12:00:00Z", "in 2 days", "明後日"},
             Case{"2026-04-20T12:00:00Z", "next mo.", "来月"},
             Case{"2028-06-01T12:00:00Z", "in 2 yr.", "2 年後"},
         }) {
        SCOPED_TRACE(c.date);
        // The language is an argument, so both wordings are checked without switching the
        // interface language of the process.
        EXPECT_EQ(RelativeDate::format(at(c.date), now, QStringLiteral("en"), utc), QString::fromUtf8(c.english));
        EXPECT_EQ(RelativeDate::format(at(c.date), now, QStringLiteral("ja"), utc), QString::fromUtf8(c.japanese));
    }
    // Under a second either way is now.
    EXPECT_EQ(RelativeDate::format(Date{now.secondsSince2001 - 0.5}, now, QStringLiteral("en"), utc), "now");
}

TEST(RelativeDate, CountsMonthsByTheCalendarAndSurvivesDatesThatAreNoMoment)
{
    const QTimeZone utc = QTimeZone::utc();
    // A month from 31 January ends with February's last day.
    EXPECT_EQ(RelativeDate::difference(at("2026-01-31T12:00:00Z"), at("2026-02-27T12:00:00Z"), utc),
              (RelativeDate::Difference{RelativeDate::Unit::week, -3}));
    // One day earlier, on 27 February, 27 days had passed: 3 full weeks and no full month, hence
    // -3 weeks. On the 28th the month is complete, since February has no 31st to wait for. Past
    // moments count as negative.
    EXPECT_EQ(RelativeDate::difference(at("2026-01-31T12:00:00Z"), at("2026-02-28T12:00:00Z"), utc),
              (RelativeDate::Difference{RelativeDate::Unit::month, -1}));
    // Days count by the zone's calendar: 23 hours before 01:00 is still within the day.
    const QTimeZone tokyo(QByteArrayLiteral("Asia/Tokyo"));
    // In Tokyo the two moments are 02:00 on the 15th and 01:30 on the 16th. The dates differ, but
    // only 23 and a half hours lie between them, so no full day has passed and the half hour is
    // dropped.
    EXPECT_EQ(RelativeDate::format(at("2026-03-14T17:00:00Z"), at("2026-03-15T16:30:00Z"), QStringLiteral("ja"), tokyo),
              QStringLiteral("23 時間前"));
    const Date now = at("2026-03-15T12:00:00Z");
    // A stored date may be any double. Not-a-number and infinity name no moment and read as now; a
    // finite value far outside the calendar still has to give a text in years with the right
    // direction.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RelativeDate::format(Date{nan}, now, QStringLiteral("en"), utc), "now");
    EXPECT_EQ(RelativeDate::format(Date{infinity}, now, QStringLiteral("ja"), utc), QStringLiteral("今"));
    // Only the wording around the number is checked, as the count of years for such a value is not
    // part of the rule.
    EXPECT_TRUE(RelativeDate::format(Date{-1e300}, now, QStringLiteral("en"), utc).endsWith("yr. ago"));
    EXPECT_TRUE(RelativeDate::format(Date{1e300}, now, QStringLiteral("en"), utc).startsWith("in "));
}

TEST(RecentRow, AgoReadsTheSharedClockInTheInterfaceLanguage)
{
    // Puts a test clock behind the shared one for this scope. ago takes no current time, so it and
    // the test have to read the same clock for the five minutes to come out exactly.
    test::ClockScope time;
    const Date now = time.clock.now();
    EXPECT_EQ(RecentRow::ago(Date{now.secondsSince2001 - 5 * 60}), QStringLiteral("5 分前"));
    // The language belongs to the whole process, so it is set back to Japanese at the end; the
    // tests that expect Japanese texts rely on that. The check in between is an EXPECT, which does
    // not leave the test early on failure.
    UIText::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(RecentRow::ago(Date{now.secondsSince2001 - 5 * 60}), "5 min. ago");
    UIText::setLanguage(QStringLiteral("ja"));
}

TEST(RecentRow, AMissingFolderShowsDimmedAsNotFoundAndOffersOnlyRemoval)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // What a row shows and offers for a folder that exists or not; menu lists the item titles in
    // order.
    struct Case {
        bool exists;
        const char* symbol;
        ThemeColor icon;
        ThemeColor name;
        QStringList menu;
    };
    const QString remove = QStringLiteral("一覧から取り除く");
    const QString reveal = QStringLiteral("Finder で表示");
    for (const Case& c : {Case{true, "folder", Theme::text2(), Theme::text(), {remove, reveal}},
                          Case{false, "questionmark.folder", Theme::text3(), Theme::text3(), {remove}}}) {
        SCOPED_TRACE(c.exists);
        int opened = 0;
        int removed = 0;
        QStringList revealed;
        // The folder app is never created, not even for the case that exists: the row goes by the
        // flag it is given and does not look at the disk.
        const RecentProject recent{dir.path() + QStringLiteral("/app"), Date::now(), std::nullopt};
        // The callbacks only count or collect. The last one replaces the reveal step, so running
        // that item does not bring up a file manager.
        RecentRow row(recent, c.exists, [&] { ++opened; }, [&] { ++removed; }, nullptr,
                      [&](const QString& path) { revealed << path; });
        EXPECT_EQ(row.name(), "app");
        // What it paints is what a screen reader (and the harness) reads.
        EXPECT_EQ(row.accessibleName(), "app");
        EXPECT_EQ(row.accessibleDescription(), row.locationText() + u' ' + row.dateText());
        EXPECT_EQ(row.symbol(), QString::fromLatin1(c.symbol));
        EXPECT_EQ(row.iconColor(), c.icon);
        EXPECT_EQ(row.nameColor(), c.name);
        EXPECT_EQ(row.locationText(), c.exists ? RecentRow::abbreviate(recent.path) : QStringLiteral("見つかりません"));
        EXPECT_EQ(row.sizeHint().height(), 34);

        const QList<PopUpItem> items = row.menuItems();
        // The titles are asserted, not just expected, because the items are then taken by index:
        // removal first, and the reveal second only where the folder exists.
        ASSERT_EQ(titles(items), c.menu);
        run(items[0]);
        EXPECT_EQ(removed, 1);
        if (c.exists) {
            run(items[1]);
            // The reveal hands over the full path, not the shortened one that the row displays.
            EXPECT_EQ(revealed, QStringList{recent.path});
        }
        // A click opens even a missing one: the host decides what follows.
        row.resize(400, RecentRow::rowHeight);
        // The middle of a row 400 wide and 34 high. The row has no layout or parent to size it, so
        // it was resized by hand first.
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(200, 17));
        EXPECT_EQ(opened, 1);
    }
}

TEST(RecentRow, TheTooltipShowsThePathAsPlainText)
{
    const RecentProject recent{QStringLiteral("/tmp/<b>bold</b> & co"), Date::now(), std::nullopt};
    // Both callbacks are empty, since this test only reads the tooltip and triggers nothing.
    RecentRow row(recent, false, {}, {});
    // Escaped, so the markup-looking name reads as written.
    EXPECT_TRUE(row.toolTip().contains(QStringLiteral("/tmp/&lt;b&gt;bold&lt;/b&gt; &amp; co")));
    // Also rules out a tooltip that holds the escaped path and the raw one side by side.
    EXPECT_FALSE(row.toolTip().contains(QStringLiteral("<b>")));
}

TEST(RecentRow, HoverTintComesAndGoesAtOnce)
{
    // On a mid grey ground a tint shows whether it lightens or darkens.
    test::Host host(QColor(128, 128, 128), {400, 60});
    RecentRow row({QStringLiteral("/nowhere/app"), Date::now(), std::nullopt}, false, {}, {}, &host);
    row.setGeometry(0, 0, 400, RecentRow::rowHeight);
    host.show();
    // The same pixel is read before, during and after the hover, so a difference can come only
    // from the tint.
    const QColor before = test::pixel(test::grabImage(&host), 4, 17);
    // The hover events are sent by hand and handled before sendEvent returns, so the test does not
    // depend on where the real pointer is.
    QEvent enter(QEvent::HoverEnter);
    QCoreApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.isHovered());
    // No animation: the tint is there in the very next frame.
    const QColor hovered = test::pixel(test::grabImage(&host), 4, 17);
    EXPECT_GT(test::distance(before, hovered), 5);
    QEvent leave(QEvent::HoverLeave);
    QCoreApplication::sendEvent(&row, &leave);
    // An exact match, unlike the loose limit above: once the pointer has left, no trace of the
    // tint may stay.
    EXPECT_EQ(test::pixel(test::grabImage(&host), 4, 17), before);
}

TEST(RecentRow, InANarrowRowTheNameKeepsItsWidthTheLocationShortensInTheMiddleTheDateNever)
{
    // Keeps the date text predictable: the row reads its age from the shared clock, and 3 hours
    // before that clock's time reads as 3 hours.
    test::ClockScope time;
    const QString name = QStringLiteral("a-rather-long-project-name");
    // Built on the real home folder, because the row shortens by that one; the location then
    // starts with a tilde on every machine.
    const QString path = QDir::homePath() + QStringLiteral("/deeply/nested/folders/of/work/") + name;
    RecentRow row({path, Date{time.clock.now().secondsSince2001 - 3 * 3600}, std::nullopt}, true, {}, {});
    // columns works out the layout for a given width without showing or resizing the row. At 2000
    // everything fits, so these texts and widths are the measure for the narrow cases.
    const RecentRow::Columns wide = row.columns(2000);
    EXPECT_EQ(wide.shownName, name);
    EXPECT_EQ(wide.shownLocation, QStringLiteral("~/deeply/nested/folders/of/work"));
    EXPECT_EQ(wide.shownDate, QStringLiteral("3 時間前"));

    // Room for the whole name, 70 for the location and its gaps, and then the date with its
    // margin. Taken from the measured columns, it holds for any font. If the name ended at 250 and
    // the date began at 1900, the width would be 250 + 70 + 100 = 420.
    const double narrowWidth = wide.name.right() + 10 + 60 + (2000 - wide.date.left());
    const RecentRow::Columns narrow = row.columns(narrowWidth);
    EXPECT_EQ(narrow.shownName, name);
    EXPECT_EQ(narrow.name.width(), wide.name.width());
    EXPECT_EQ(narrow.shownDate, wide.shownDate);
    EXPECT_EQ(narrow.date.width(), wide.date.width());
    // The date hangs on the right edge with a margin of 12, so it moves with the width while its
    // own width stays the same.
    EXPECT_DOUBLE_EQ(narrow.date.right(), narrowWidth - 12);
    // Shortened in the middle: both ends still show.
    EXPECT_NE(narrow.shownLocation, wide.shownLocation);
    EXPECT_TRUE(narrow.shownLocation.startsWith(u'~'));
    EXPECT_TRUE(narrow.shownLocation.contains(QStringLiteral("…")));
    // The shortened location must stop where the date begins; touching is allowed, overlapping is
    // not.
    EXPECT_LE(narrow.location.right(), narrow.date.left());

    // Narrower still: the name gives way only once the location has nothing left.
    const RecentRow::Columns tight = row.columns(200);
    // The order in which room is given up: first the location, down to nothing, then the name. The
    // date keeps its full text even at 200.
    EXPECT_EQ(tight.location.width(), 0);
    EXPECT_LT(tight.name.width(), wide.name.width());
    EXPECT_EQ(tight.shownDate, wide.shownDate);
}

} // namespace recent_row_tests
