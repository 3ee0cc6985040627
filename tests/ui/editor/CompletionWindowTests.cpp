// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/CompletionWindow.h"

#include "domain/icons/IconLibrary.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace completion_window_tests {

using namespace wexly;

namespace {

// Checks the completion window's placement, its documentation pane, and how it reacts to the
// mouse, the wheel and the application's state. The sizes are first pinned through the static
// frame() calculation, and then real windows are shown and driven with events. Each test has to
// call show() with its rows before it selects or clicks. The rows made here use their index as id,
// so a row number can also serve as the id given to updateDocumentation().
QList<Suggestion> rows(int count, int documentedRow = -1)
{
    QList<Suggestion> out;
    for (int i = 0; i < count; ++i) {
        Suggestion s;
        s.id = i;
        s.label = QStringLiteral("row%1").arg(i);
        s.filterText = s.label;
        if (i == documentedRow)
            s.documentation = Suggestion::Documentation::plain(QStringLiteral("doc"));
        out.append(s);
    }
    return out;
}

TEST(CompletionWindow, everyKindDrawsAnIconOfTheSetNotTheFallbackGlyph)
{
    using Kind = Suggestion::Kind;
    // The list is written by hand, so a new kind must be added here to be covered.
    for (const Kind kind : {Kind::function, Kind::variable, Kind::type, Kind::keyword, Kind::value, Kind::tag, Kind::attribute,
                            Kind::property, Kind::snippet, Kind::file, Kind::word, Kind::other}) {
        const QString symbol = CompletionWindow::kindSymbol(kind);
        const std::optional<QString> icon = SymbolIcon::iconName(symbol);
        // The name must exist before it is dereferenced in the next check.
        ASSERT_TRUE(icon) << symbol.toStdString();
        EXPECT_TRUE(IconLibrary::exists(*icon)) << symbol.toStdString();
    }
}

TEST(CompletionWindow, frames)
{
    const QRect screen(0, 0, 1600, 1000);
    const struct {
        // A row is 22 high with 8 of padding in all: 3 * 22 + 8 = 74. Above ten rows the list
        // stops growing, so 25 rows give 10 * 22 + 8 = 228. An empty list is still 22 high.
        qsizetype rows;
        // The pane adds 96 below the list: 228 + 96 = 324.
        bool pane;
        QRect caret;
        // For the first case: left 300 - 26 = 274, top 200 + 16 + 2 = 218. A caret at 950 would
        // put the bottom at 968 + 74 = 1042, past the screen's 1000, so the window goes above it.
        // A caret at 10 would give -16, which is raised to 8.
        QRect frame;
    } cases[] = {
        // Top 2 below the caret, left edge 26 left of it.
        {3, false, {300, 200, 2, 16}, {274, 218, 420, 74}},
        {25, false, {300, 200, 2, 16}, {274, 218, 420, 228}},
        {25, true, {300, 200, 2, 16}, {274, 218, 420, 324}},
        {0, false, {300, 200, 2, 16}, {274, 218, 420, 22}},
        // Near the bottom: above the caret, its bottom 2 above the caret's top.
        {3, false, {300, 950, 2, 16}, {274, 950 - 2 - 74, 420, 74}},
        // 8 from the visible area's sides.
        {3, false, {10, 200, 2, 16}, {8, 218, 420, 74}},
        {3, false, {1590, 200, 2, 16}, {1600 - 420 - 8, 218, 420, 74}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(CompletionWindow::frame(test.rows, test.pane, test.caret, screen), test.frame) << test.rows << " " << test.caret.x();
}

TEST(CompletionWindow, paneOpensDownwardsAndLateDocumentationFindsOnlyItsRow)
{
    CompletionWindow window;
    QList<qsizetype> selected;
    window.onSelect = [&selected](qsizetype row) { selected.append(row); };
    // Only row 1 has documentation, so the pane starts closed.
    window.show(rows(3, 1), QString(), 0, QRect(300, 200, 2, 16));
    ASSERT_TRUE(window.isVisible());
    const QRect before = window.geometry();
    EXPECT_EQ(before.height(), 74);
    EXPECT_FALSE(window.paneOpen());
    window.select(1);
    EXPECT_TRUE(window.paneOpen());
    // The window grows at its lower edge, so the list does not move under the pointer.
    EXPECT_EQ(window.geometry().top(), before.top());
    EXPECT_EQ(window.geometry().height(), 74 + 96);
    window.select(2);
    EXPECT_FALSE(window.paneOpen());
    // The pane's space is kept after it closes, so the window does not jump while the selection
    // moves through the rows.
    EXPECT_EQ(window.geometry().height(), 74 + 96);
    // show() reports its initial row too, which is where the 0 comes from.
    EXPECT_EQ(selected, (QList<qsizetype>{0, 1, 2}));
    // For a row no longer selected: nothing.
    window.updateDocumentation(0, Suggestion::Documentation::plain(QStringLiteral("late")));
    EXPECT_FALSE(window.paneOpen());
    window.updateDocumentation(2, Suggestion::Documentation::plain(QStringLiteral("late")));
    EXPECT_TRUE(window.paneOpen());
    window.select(7);
    // A row outside the list is ignored and leaves the selection alone.
    EXPECT_EQ(window.selectedRow(), 2);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.items().isEmpty());
    // Closing a window that is already closed must do no harm.
    window.close();
}

TEST(CompletionWindow, clicksSelectThenApply)
{
    CompletionWindow window;
    QList<std::pair<char, qsizetype>> calls;
    window.onSelect = [&calls](qsizetype row) { calls.append({'s', row}); };
    window.onApply = [&calls](qsizetype row) { calls.append({'a', row}); };
    window.show(rows(3), QString(), 0, QRect(300, 200, 2, 16));
    // Drops the selection that show() reported, so only the click's calls are compared.
    calls.clear();
    // Below the 4 of padding and one full row of 22, then 5 into the second row, which has index
    // 1.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(100, 4 + 22 + 5));
    EXPECT_EQ(calls, (QList<std::pair<char, qsizetype>>{{'s', 1}, {'a', 1}}));
    calls.clear();
    // The rows end at 4 + 3 * 22 = 70, so 73 falls in the padding under them and hits no row.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(100, 73));
    EXPECT_TRUE(calls.isEmpty());
    // 25 rows: the selection scrolls into view.
    window.show(rows(25), QString(), 0, QRect(300, 200, 2, 16));
    window.select(20);
    // Ten rows fit, so with row 20 at the bottom the first one is 20 - 10 + 1 = 11.
    EXPECT_EQ(window.firstRow(), 11);
    // Grabbing makes the window paint itself, so the drawing code also runs with a scrolled list.
    const QImage picture = window.grab().toImage();
    EXPECT_FALSE(picture.isNull());
}


TEST(CompletionWindow, hidesWhileTheApplicationIsInactiveAndComesBackWithItsRows)
{
    CompletionWindow window;
    window.show(rows(3), QString(), 1, QRect(300, 200, 2, 16));
    ASSERT_TRUE(window.isVisible());
    // Emits Qt's own signal by hand, so the test does not depend on the desktop giving or taking
    // focus.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(window.isVisible());
    // Hiding keeps the rows, whereas close() empties them. That is how the window can come back as
    // it was.
    EXPECT_EQ(window.items().size(), 3);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.selectedRow(), 1);
    // Closed while away: it stays closed.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    // The window is already hidden here, but close() must still cancel its return.
    window.close();
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(window.isVisible());
    // Never shown: activation shows nothing.
    CompletionWindow unused;
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(unused.isVisible());
}

void wheel(CompletionWindow& window, QPoint at, int angle)
{
    // The angle is in eighths of a degree, so 120 is one notch, and a negative value scrolls down.
    // The pixel delta is left empty, so only the angle counts.
    QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&window, &event);
}

TEST(CompletionWindow, longDocumentationScrollsUnderTheWheelDownToItsLastLine)
{
    CompletionWindow window;
    QList<Suggestion> items = rows(3);
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    // Blank lines between them make each line a paragraph of its own, far more than the 96 of the
    // pane can show.
    items[0].documentation = Suggestion::Documentation::plain(lines.join(QStringLiteral("\n\n")));
    items[1].documentation = Suggestion::Documentation::plain(QStringLiteral("short"));
    window.show(items, QString(), 0, QRect(300, 200, 2, 16));
    ASSERT_TRUE(window.paneOpen());
    // 40 below the end of the list, which is inside the pane.
    const QPoint pane(200, CompletionWindow::listHeight(3) + 40);
    const QImage top = window.grab().toImage();
    // Over the list the wheel leaves the pane alone.
    wheel(window, QPoint(200, 30), -120);
    EXPECT_EQ(window.paneScroll(), 0);
    wheel(window, pane, -120);
    EXPECT_GT(window.paneScroll(), 0);
    // Compares pictures as well, because the offset could change without the text being drawn
    // anew.
    EXPECT_NE(window.grab().toImage(), top);
    // Far down it stops at the last line, which then sits at the pane's bottom.
    for (int i = 0; i < 200; ++i)
        wheel(window, pane, -120);
    const int last = window.paneScroll();
    // The exact end depends on the font, so the bounds are wide: more than 400 and less than 1600
    // pixels for 40 spaced lines.
    EXPECT_GT(last, 40 * 10);
    EXPECT_LT(last, 80 * 20);
    wheel(window, pane, -120);
    EXPECT_EQ(window.paneScroll(), last);
    wheel(window, pane, 120);
    // One notch back moves at once, so the many notches past the end were not saved up.
    EXPECT_LT(window.paneScroll(), last);
    // Another row's documentation starts at its top, and a short one does not scroll.
    window.select(1);
    EXPECT_EQ(window.paneScroll(), 0);
    wheel(window, pane, -120);
    EXPECT_EQ(window.paneScroll(), 0);
}

} // namespace

} // namespace completion_window_tests
