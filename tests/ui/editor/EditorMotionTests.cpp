// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModelSupport.h"
#include "services/platform/FakeClock.h"
#include "ui/design/Theme.h"
#include "ui/editor/Breadcrumb.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/editor/EditorView.h"
#include "ui/platform/ReduceMotion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QEnterEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

namespace wexly::EditorMotionTests {

namespace {

// Forces motion on for as long as it lives, so the fades and scrolls run whatever the desktop asks
// for. The destructor clears the override instead of putting back an earlier one, so two of these
// must not be nested: the inner one's end would also end the outer one's.
struct MotionOn {
    MotionOn() { ReduceMotion::setOverride(false); }
    ~MotionOn() { ReduceMotion::setOverride(std::nullopt); }
};

} // namespace

TEST(EditorNoticeMotion, TheNoticeFadesInWhenSetAndOutWhenClearedShowingItsTextUntilGone)
{
    MotionOn motion;
    FakeClock clock;
    // Declared after the clock and before the widgets. Locals go in reverse order, so the widgets
    // go first, then the scope, then the clock they were timed by.
    SharedClockScope scope(clock);
    QWidget row;
    // The label is a child of a row that also lives on the stack. It must be declared second:
    // destroyed first, it leaves its parent, which would otherwise try to delete it.
    EditorNoticeLabel notice(&row);
    // A child counts as visible only when its parent is shown, so without this the isVisible()
    // checks below would fail.
    row.show();
    notice.showNotice(QStringLiteral("保存しました"));
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.text(), QStringLiteral("保存しました"));
    // No time has passed on the fake clock yet. The bound is a little above 0 so that a first
    // frame may already have been drawn.
    EXPECT_LT(notice.opacity(), 0.05);
    clock.advance(100);
    // Ease-out: more than half the way at half the time.
    EXPECT_GT(notice.opacity(), 0.5);
    EXPECT_LT(notice.opacity(), 1);
    // 100 + 120 = 220 ms in all, by which time the fade must have ended at exactly 1.
    clock.advance(120);
    EXPECT_DOUBLE_EQ(notice.opacity(), 1);

    // A new text while shown takes its place without a fade.
    notice.showNotice(QStringLiteral("\u202Eevil"));
    // The first literal holds the one control character U+202E, the expected one a backslash and
    // five more characters. Five characters become ten, so a character that reverses the reading
    // order is spelled out instead of taking effect.
    EXPECT_EQ(notice.text(), QStringLiteral("\\u202Eevil"));
    EXPECT_DOUBLE_EQ(notice.opacity(), 1);

    notice.showNotice(std::nullopt);
    clock.advance(100);
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.text(), QStringLiteral("\\u202Eevil"));
    EXPECT_GT(notice.opacity(), 0);
    // Ease-out holds for leaving too: at 100 ms the opacity has already lost more than half of its
    // way down from 1.
    EXPECT_LT(notice.opacity(), 0.5);
    clock.advance(120);
    EXPECT_FALSE(notice.isVisible());
    // The text is emptied only once the label is hidden; at 100 ms it was still there to be read
    // while fading.
    EXPECT_EQ(notice.text(), QString());

    // Set again halfway out: it comes back from where it was.
    notice.showNotice(QStringLiteral("a"));
    clock.advance(220);
    notice.showNotice(std::nullopt);
    clock.advance(50);
    // Read before the next showNotice, which turns the fade around. A fade restarted from 0, or a
    // jump to 1, would show as a step away from this value.
    const double leaving = notice.opacity();
    notice.showNotice(QStringLiteral("b"));
    // (within one frame of the clock)
    EXPECT_NEAR(notice.opacity(), leaving, 0.05);
    clock.advance(220);
    EXPECT_DOUBLE_EQ(notice.opacity(), 1);

    // With reduced motion it comes and goes at once.
    ReduceMotion::setOverride(true);
    // No clock.advance stands between these calls and their checks, so a fade of any length would
    // fail them.
    notice.showNotice(std::nullopt);
    EXPECT_FALSE(notice.isVisible());
    notice.showNotice(QStringLiteral("c"));
    EXPECT_DOUBLE_EQ(notice.opacity(), 1);
}

// Adds nothing to the project fixture; it gives the layout test a suite name of its own.
class EditorNoticeRow : public project_test::ProjectFixture {};

TEST_F(EditorNoticeRow, TheNoticeIsSeenWholeBesideALongPathAndServerLabelAndCutAtItsEndWhenTooLong)
{
    // Without a fade, the label's opacity and place are final once the events are processed, so
    // this test needs no fake clock.
    ReduceMotion::setOverride(true);
    project_test::ProjectHandle& handle = make();
    const QString path = QStringLiteral("src/components/editor/panes/SourceEditorPane.cpp");
    // QFile creates no missing folders, so the open below would fail without this.
    QDir(root).mkpath(QStringLiteral("src/components/editor/panes"));
    QFile file(QDir(root).filePath(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("int x;\n");
    file.close();
    EditorView view(handle.root());
    // Made without a parent and handed to the view. The checks below go through
    // chip->parentWidget(), so the view must have put the label into a container.
    auto* chip = new QLabel(QStringLiteral("clangd を起動しています… · エラー 2 · 警告 14"));
    view.setStatusChip(chip);
    view.resize(1000, 600);
    view.show();
    handle.tabs().openFile(path);
    // Layouts settle while events are handled; geometry read before this could be that of an empty
    // row.
    QCoreApplication::processEvents();
    const auto* notice = static_cast<const EditorNoticeLabel*>(view.notice());
    const QWidget* row = view.breadcrumbRow();
    ASSERT_TRUE(row->isVisible());

    const QString shortNotice = QStringLiteral("変える所が見つかりません");
    handle.tabs().showEditorNotice(shortNotice);
    QCoreApplication::processEvents();
    ASSERT_TRUE(notice->isVisible());
    // geometry() is relative to the parent widget, so the comparisons below mean something only
    // while the notice, the breadcrumb and the chip's container share one parent.
    const QRect shown = notice->geometry();
    EXPECT_GE(shown.width(), notice->fontMetrics().horizontalAdvance(shortNotice));
    EXPECT_EQ(notice->shownText(), shortNotice);
    // QRect::right() is left + width - 1. A breadcrumb 300 wide at x 0 has its right at 299, and a
    // notice starting at 300 passes.
    EXPECT_GE(shown.left(), view.breadcrumb().geometry().right());
    EXPECT_LE(shown.right(), chip->parentWidget()->geometry().left());
    EXPECT_GT(shown.height(), notice->fontMetrics().height() - 1);
    EXPECT_DOUBLE_EQ(notice->opacity(), 1);
    // The row keeps the path and the server label whole.
    EXPECT_GE(view.breadcrumb().width(), view.breadcrumb().minimumSizeHint().width());
    EXPECT_GE(chip->width(), chip->sizeHint().width());

    // Longer than the room left: on one line, cut at its end, and still seen.
    QString longNotice = QStringLiteral("「");
    // Ten pieces of 5 characters and thirty of 6 make 230 characters, far more than a row 1000
    // wide can hold beside the path and the chip.
    for (int i = 0; i < 40; ++i)
        longNotice += QStringLiteral("長い名前%1").arg(i);
    longNotice += QStringLiteral("」に変更：3 ファイル 12 か所（未保存。Ctrl+Alt+S ですべて保存）");
    handle.tabs().showEditorNotice(longNotice);
    QCoreApplication::processEvents();
    const QRect cut = notice->geometry();
    // A label squeezed to almost nothing would also meet the upper bounds below, so a least width
    // is asked for as well.
    EXPECT_GT(cut.width(), 100);
    EXPECT_LE(cut.right(), chip->parentWidget()->geometry().left());
    EXPECT_LE(cut.right(), row->width());
    EXPECT_TRUE(notice->shownText().endsWith(QStringLiteral("…"))) << notice->shownText().toStdString();
    EXPECT_TRUE(notice->shownText().startsWith(QStringLiteral("「長い名前0")));
    // The cut text is measured with the label's own font: the ellipsis must fit too, not be
    // clipped by the widget's edge.
    EXPECT_LE(notice->fontMetrics().horizontalAdvance(notice->shownText()), cut.width());
    ReduceMotion::setOverride(std::nullopt);
}

TEST(EditorTabStripMotion, TheLeastScrollBringsATabIntoView)
{
    struct Row {
        const char* what;
        int value, width, start, end, expected;
    };
    // The view covers value to value + width. A tab past the right edge gives end - width: 460 -
    // 300 = 160. One past the left edge gives its start, 40. For a tab wider than the view the
    // start wins: 900 - 300 = 600 would hide its beginning, so the answer is 500, even when the
    // view already lies inside the tab.
    const Row rows[] = {
        {"already in view", 100, 300, 150, 250, 100},
        {"touching both edges", 100, 300, 100, 400, 100},
        {"left of the view", 100, 300, 40, 120, 40},
        {"right of the view", 100, 300, 380, 460, 160},
        {"wider than the view, to the right", 0, 300, 500, 900, 500},
        {"wider than the view, around it", 600, 300, 500, 1000, 500},
    };
    for (const Row& row : rows)
        EXPECT_EQ(revealedScroll(row.value, row.width, row.start, row.end), row.expected) << row.what;
}

class EditorTabStripScroll : public project_test::ProjectFixture {
protected:
    // Thirty open files, the first active.
    EditorTabContext openTabs()
    {
        project_test::ProjectHandle& handle = make();
        EditorTabs& tabs = handle.tabs();
        for (int i = 0; i < 30; ++i) {
            // Padded to two digits, so 7 gives file07.txt and the names run from file00.txt to
            // file29.txt.
            const QString name = QStringLiteral("file%1.txt").arg(i, 2, 10, QLatin1Char('0'));
            QFile file(QDir(root).filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x\n");
            file.close();
            tabs.openFile(name);
        }
        // The first tab is made active again so that the strip starts at scroll 0, which the
        // scroll test asserts before it moves anything.
        tabs.setActiveTabPath(QStringLiteral("file00.txt"));
        // The context refers to the fixture's own tabs, so a test can change them and watch the
        // strip follow. The last member answers that no file has a git state.
        return {tabs, handle.layout(), handle.references(), handle.boards(),
                [](const QString&) { return std::optional<GitFileState>(); }};
    }
    // A member, so motion stays on through the whole test body and is released before the project
    // fixture is torn down.
    MotionOn motion;
};

TEST_F(EditorTabStripScroll, ActivatingAHiddenTabScrollsToItWithAnEaseOutOfAFifthOfASecond)
{
    const EditorTabContext context = openTabs();
    EditorTabs& tabs = context.tabs;
    FakeClock clock;
    SharedClockScope scope(clock);
    EditorTabStrip strip(context);
    strip.resize(400, 40);
    strip.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(strip.scrollValue(), 0);

    tabs.setActiveTabPath(QStringLiteral("file29.txt"));
    // The target is known as soon as the tab is activated, while the value shown only follows as
    // the clock advances.
    const int target = strip.scrollTarget();
    EXPECT_GT(target, 400);
    EXPECT_EQ(strip.scrollValue(), 0) << "the scroll moves on the clock";
    clock.advance(100);
    EXPECT_GT(strip.scrollValue(), target / 2);
    EXPECT_LT(strip.scrollValue(), target);
    clock.advance(120);
    EXPECT_EQ(strip.scrollValue(), target);
    // The tab is in view by the least amount: its end at the strip's end.
    const EditorTabView* last = strip.tab(QStringLiteral("file29.txt"));
    ASSERT_NE(last, nullptr);
    const auto* scroll = strip.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // x() counts from the start of the scrolled content. In a viewport 400 wide, a tab ending at
    // 3000 needs a scroll of 2600, which puts its end exactly on the viewport's edge.
    EXPECT_EQ(last->x() + last->width() - target, scroll->viewport()->width());

    // A tab already in view moves nothing.
    tabs.setActiveTabPath(QStringLiteral("file28.txt"));
    EXPECT_EQ(strip.scrollTarget(), target);
    clock.advance(220);
    EXPECT_EQ(strip.scrollValue(), target);
}

// Eighteen tabs, the last opened and active: the strip scrolls it whole into view, and a
// vertical wheel scrolls the strip back and forth.
TEST_F(EditorTabStripScroll, ANewTabScrollsIntoViewAndTheVerticalWheelScrolls)
{
    project_test::ProjectHandle& handle = make();
    EditorTabs& tabs = handle.tabs();
    // The QFile goes out of scope on return, which writes out and closes the file before the
    // caller opens it as a tab.
    const auto file = [this](int i) {
        const QString name = QStringLiteral("note%1.txt").arg(i);
        QFile out(QDir(root).filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x\n");
        return name;
    };
    // Opens note1 to note17; the eighteenth is kept for the moment when the strip is already on
    // screen.
    for (int i = 1; i < 18; ++i)
        tabs.openFile(file(i));
    tabs.setActiveTabPath(QStringLiteral("note1.txt"));
    const EditorTabContext context{tabs, handle.layout(), handle.references(), handle.boards(),
                                   [](const QString&) { return std::optional<GitFileState>(); }};
    FakeClock clock;
    SharedClockScope scope(clock);
    QWidget window;
    window.resize(420, 40);
    EditorTabStrip strip(context, &window);
    strip.setGeometry(0, 0, 420, 40);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(strip.scrollValue(), 0);

    // Opened while the strip shows the first ones: the new last tab comes into view.
    tabs.openFile(file(18));
    // Twelve steps of 20 ms make 240 ms, more than the 220 the scroll gets in the test above.
    // Events are handled after each step so that the new tab can be laid out while the scroll is
    // running.
    for (int step = 0; step < 12; ++step) {
        clock.advance(20);
        QCoreApplication::processEvents();
    }
    const EditorTabView* last = strip.tab(QStringLiteral("note18.txt"));
    ASSERT_NE(last, nullptr);
    const auto* scroll = strip.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(strip.scrollValue(), 0);
    EXPECT_GE(last->x(), strip.scrollValue());
    EXPECT_LE(last->x() + last->width() - strip.scrollValue(), scroll->viewport()->width());

    // A vertical wheel: up scrolls towards the first tab, down back towards the last.
    const int end = strip.scrollValue();
    const QPoint inside(100, 20);
    // An angle delta of 120 is one notch of an ordinary wheel, and a positive y means up. The
    // checks follow without advancing the clock, so the wheel must move the strip at once.
    QWheelEvent up(inside, scroll->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    // Sent to the viewport, since that is the widget under the pointer which receives wheel events
    // in a scroll area.
    QCoreApplication::sendEvent(scroll->viewport(), &up);
    EXPECT_LT(strip.scrollValue(), end);
    const int back = strip.scrollValue();
    QWheelEvent down(inside, scroll->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroll->viewport(), &down);
    EXPECT_GT(strip.scrollValue(), back);
}

TEST_F(EditorTabStripScroll, AHoveredTabsBackgroundComesAndGoesWithAnEaseOut)
{
    const EditorTabContext context = openTabs();
    FakeClock clock;
    SharedClockScope scope(clock);
    EditorTabStrip strip(context);
    strip.resize(400, 40);
    strip.show();
    QCoreApplication::processEvents();
    // The active tab is file00.txt, so this one is hovered without being active.
    EditorTabView* tab = strip.tab(QStringLiteral("file01.txt"));
    ASSERT_NE(tab, nullptr);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(tab, &enter);
    EXPECT_TRUE(tab->isHovered());
    EXPECT_LT(tab->hoverAmount(), 0.05);
    // The hover change gets 64 + 64 = 128 ms: past half after the first step, complete after the
    // second.
    clock.advance(64);
    EXPECT_GT(tab->hoverAmount(), 0.5);
    EXPECT_LT(tab->hoverAmount(), 1);
    clock.advance(64);
    EXPECT_DOUBLE_EQ(tab->hoverAmount(), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tab, &leave);
    clock.advance(64);
    EXPECT_GT(tab->hoverAmount(), 0);
    EXPECT_LT(tab->hoverAmount(), 0.5);
    clock.advance(64);
    EXPECT_DOUBLE_EQ(tab->hoverAmount(), 0);
}

TEST(EditorTabDrag, TheDragShowsTheNameOnACardCapsule)
{
    QWidget context;
    const QString name = QStringLiteral("main.cpp");
    const QPixmap pixmap = EditorTabView::dragImage(name, context);
    const QSizeF size = pixmap.deviceIndependentSize();
    const double textWidth = QFontMetricsF(Theme::font(12, QFont::Medium)).horizontalAdvance(name);
    EXPECT_EQ(size.height(), 28);
    EXPECT_NEAR(size.width(), textWidth + 20, 1.0);
    const QImage image = pixmap.toImage();
    const QColor card = Theme::resolve(Theme::card(), &context);
    // The capsule's round ends leave the corners clear; its inset before the text is the card.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0);
    // Seven points in lies inside the 10 points left before the text, and at half height the round
    // end reaches its full width. The image counts device pixels, hence the factor: at a ratio of
    // 2 this is column 14.
    EXPECT_EQ(image.pixelColor(int(7 * pixmap.devicePixelRatio()), image.height() / 2).rgb(), card.rgb());
    // The name is drawn in the text colour (its darkest or lightest ink is the text's own).
    const QColor text = Theme::resolve(Theme::text(), &context);
    // Starts far above the greatest possible distance, 3 * 255 = 765, so an image without one
    // opaque pixel fails the check below.
    int nearest = 1 << 30;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // Half-transparent pixels on the capsule's rim are a blend and say nothing about the
            // ink.
            if (pixel.alpha() == 255)
                nearest = std::min(nearest, std::abs(pixel.red() - text.red()) + std::abs(pixel.green() - text.green()) +
                                                std::abs(pixel.blue() - text.blue()));
        }
    }
    // Smoothed strokes may never reach the pure text colour, so some distance is allowed: 15 off
    // in each channel gives 45 and passes, 20 gives 60 and fails.
    EXPECT_LT(nearest, 60);
}

} // namespace wexly::EditorMotionTests
