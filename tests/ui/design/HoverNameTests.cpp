// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/localization/UIText.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include <QtGui/QCursor>

#include <gtest/gtest.h>

#include <QtGui/QEnterEvent>
#include <QtWidgets/QApplication>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace hover_name_tests {

using namespace wexly;
using Edge = HoverName::Edge;

namespace {

TEST(HoverName, SplitsATrailingShortcutInFullwidthParentheses)
{
    const struct {
        const char* text;
        const char* label;
        const char* keys; // nullptr: no key cap
    } cases[] = {
        {"検索（⇧⌘F）", "検索", "⇧⌘F"},
        {"設定（⌘,）", "設定", "⌘,"},
        {"テーブル（ER）", "テーブル", "ER"},
        {"前へ（⌃⌥←）", "前へ", "⌃⌥←"},
        {"拡大（⌘+）", "拡大", "⌘+"},
        {"ページ（F12）", "ページ", "F12"},
        {"閉じる （⎋）", "閉じる （⎋）", nullptr},  // ⎋ is not among the key glyphs
        {"閉じる （⌘W）", "閉じる ", "⌘W"},         // the space stays with the label
        {"入力（⌘a）", "入力（⌘a）", nullptr},      // lower case
        {"切替（⌘日本）", "切替（⌘日本）", nullptr},
        {"長い（⌃⌥⇧⌘ABC）", "長い（⌃⌥⇧⌘ABC）", nullptr}, // seven characters
        {"六つ（⌃⌥⇧⌘AB）", "六つ", "⌃⌥⇧⌘AB"},
        {"空（）", "空（）", nullptr},
        {"Search (⌘F)", "Search (⌘F)", nullptr},
        {"閉じる", "閉じる", nullptr},
        {"）", "）", nullptr},
        {"a（X）b（⌘K）", "a（X）b", "⌘K"},
        {"", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const HoverName::Split split = HoverName::split(QString::fromUtf8(c.text));
        EXPECT_EQ(split.label, QString::fromUtf8(c.label));
        if (c.keys)
            EXPECT_EQ(split.keys, QString::fromUtf8(c.keys));
        else
            EXPECT_FALSE(split.keys);
    }
}

void enter(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent event(centre, widget->mapTo(widget->window(), centre), widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// Two controls side by side, well below the window's top.
class HoverNameTiming : public ::testing::Test {
protected:
    HoverNameTiming()
    {
        window.resize(300, 200);
        first = new QWidget(&window);
        first->setGeometry(40, 100, 24, 24);
        second = new QWidget(&window);
        second->setGeometry(70, 100, 24, 24);
        firstName = new HoverName(first, QStringLiteral("検索（⇧⌘F）"));
        secondName = new HoverName(second, QStringLiteral("設定（⌘,）"));
        window.show();
        // Well clear of whatever an earlier test showed.
        time.clock.advance(60'000);
    }

    test::ClockScope time;
    QWidget window;
    QWidget* first;
    QWidget* second;
    HoverName* firstName;
    HoverName* secondName;
};

TEST_F(HoverNameTiming, ShowsAfterRestingAndHidesAtOnceOnLeaving)
{
    enter(first);
    time.clock.advance(319);
    EXPECT_FALSE(firstName->isShown());
    EXPECT_EQ(firstName->card(), nullptr);
    time.clock.advance(1);
    ASSERT_TRUE(firstName->isShown());
    ASSERT_NE(firstName->card(), nullptr);
    EXPECT_TRUE(firstName->card()->isVisible());
    EXPECT_TRUE(firstName->card()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(firstName->card()->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_DOUBLE_EQ(firstName->fadeSeconds(), 0.12);

    leave(first);
    EXPECT_FALSE(firstName->isShown());
    EXPECT_EQ(firstName->card(), nullptr);
}

TEST_F(HoverNameTiming, LeavingEarlyShowsNothing)
{
    enter(first);
    time.clock.advance(200);
    leave(first);
    time.clock.advance(60'000);
    EXPECT_FALSE(firstName->isShown());
    // Not having shown, it does not speed up the next control.
    enter(second);
    EXPECT_FALSE(secondName->isShown());
}

TEST_F(HoverNameTiming, NeighboursShowAtOnceWhileACardShowsOrJustHid)
{
    enter(first);
    time.clock.advance(320);
    ASSERT_TRUE(firstName->isShown());
    leave(first);
    enter(second);
    EXPECT_TRUE(secondName->isShown());
    EXPECT_DOUBLE_EQ(secondName->fadeSeconds(), 0.06);

    // Within half a second of the last card hiding: still at once.
    leave(second);
    time.clock.advance(499);
    enter(first);
    EXPECT_TRUE(firstName->isShown());
    EXPECT_DOUBLE_EQ(firstName->fadeSeconds(), 0.06);

    // After a pause of half a second: the full wait and the slower fade again.
    leave(first);
    time.clock.advance(500);
    enter(second);
    EXPECT_FALSE(secondName->isShown());
    time.clock.advance(320);
    EXPECT_TRUE(secondName->isShown());
    EXPECT_DOUBLE_EQ(secondName->fadeSeconds(), 0.12);
}

TEST_F(HoverNameTiming, AShortVisitDoesNotMoveTheMomentOfTheLastHiding)
{
    enter(first);
    time.clock.advance(320);
    leave(first); // a card hid now
    time.clock.advance(600);
    enter(second);
    time.clock.advance(100);
    leave(second); // never shown: the last hiding stays 700 ms back
    enter(first);
    EXPECT_FALSE(firstName->isShown());
}

// The pointer on the control's top edge, where the card above would lie: the card's window
// stays clear of it, and an Enter back from it or a Leave to it keeps the same card.
TEST_F(HoverNameTiming, ACardNeverLiesUnderThePointerNorShowsAgainOnItsOwnEnter)
{
    const QPoint pointer = first->mapToGlobal(QPoint(12, 1));
    QCursor::setPos(pointer);
    ASSERT_EQ(QCursor::pos(), pointer);
    enter(first);
    time.clock.advance(320);
    QWidget* card = firstName->card();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->geometry().contains(pointer)) << card->geometry().top() << " " << pointer.y();
    EXPECT_LT(card->geometry().bottom(), pointer.y());
    enter(first);
    EXPECT_EQ(firstName->card(), card);
    EXPECT_TRUE(firstName->isShown());
    // A card window over the pointer (a neighbour's, or one the window manager moved).
    card->move(pointer - QPoint(card->width() / 2, card->height() / 2));
    leave(first);
    EXPECT_EQ(firstName->card(), card);
    enter(first);
    EXPECT_EQ(firstName->card(), card);
    // A real leave still hides it.
    QCursor::setPos(window.mapToGlobal(QPoint(250, 20)));
    leave(first);
    EXPECT_EQ(firstName->card(), nullptr);
}

TEST_F(HoverNameTiming, DestroyingAControlWithItsCardShowingHidesIt)
{
    enter(first);
    time.clock.advance(320);
    ASSERT_TRUE(firstName->isShown());
    delete first;
    time.clock.advance(600);
    enter(second);
    EXPECT_FALSE(secondName->isShown());
}

// Where the card shows for a control at `top` asked for `edge`: the card's rectangle in the
// window's coordinates.
QRect cardRect(int top, Edge edge, const QString& name = QStringLiteral("検索"))
{
    test::ClockScope time;
    QWidget window;
    window.resize(300, 200);
    auto* control = new QWidget(&window);
    control->setGeometry(100, top, 30, 24);
    auto* hoverName = new HoverName(control, name, edge);
    window.show();
    time.clock.advance(60'000);
    enter(control);
    time.clock.advance(320);
    EXPECT_EQ(hoverName->effectiveEdge() == Edge::top, edge == Edge::top && top >= HoverName::nearTopLimit);
    QWidget* card = hoverName->card();
    if (!card)
        return {};
    time.clock.advance(200); // faded in
    // The card proper is the opaque part of its window.
    const QImage image = test::grabImage(card);
    QRect opaque;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                opaque |= QRect(x, y, 1, 1);
    const QRect rect = opaque.translated(card->geometry().topLeft() - window.geometry().topLeft());
    leave(control);
    return rect;
}

TEST(HoverNamePlacement, AboveOrBelowTheControlCentred)
{
    const struct {
        int top;
        Edge edge;
        bool above;
    } cases[] = {
        {100, Edge::top, true},
        {100, Edge::bottom, false},
        {100, Edge::leading, false},
        {100, Edge::trailing, false},
        {20, Edge::top, false}, // too near the window's top
        {30, Edge::top, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << " " << int(c.edge));
        const QRect card = cardRect(c.top, c.edge);
        ASSERT_FALSE(card.isEmpty());
        EXPECT_EQ(card.height(), 22);
        EXPECT_NEAR(card.center().x(), 115, 1);
        if (c.above)
            EXPECT_EQ(card.bottom() + 1, c.top - 5);
        else
            EXPECT_EQ(card.top(), c.top + 24 + 5);
    }
}

TEST(HoverNamePlacement, TheCardTakesItsOwnWidthAndAKeyCapWidensIt)
{
    const QRect plain = cardRect(100, Edge::top, QStringLiteral("検索"));
    const QRect withKeys = cardRect(100, Edge::top, QStringLiteral("検索（⇧⌘F）"));
    // Wider than the 30-point control, and wider again by a cap and its spacing.
    EXPECT_GT(plain.width(), 30);
    EXPECT_GE(withKeys.width(), plain.width() + 6 + 16);
}

TEST(HoverName, EmptyNameShowsNoCardButNamesTheControl)
{
    test::ClockScope time;
    QWidget window;
    auto* control = new QWidget(&window);
    control->setGeometry(50, 50, 20, 20);
    control->setAccessibleName(QStringLiteral("old"));
    auto* hoverName = HoverName::install(control, QString());
    window.show();
    time.clock.advance(60'000);
    EXPECT_EQ(control->accessibleName(), QString());
    enter(control);
    time.clock.advance(320);
    EXPECT_EQ(hoverName->card(), nullptr);

    HoverName::install(control, QStringLiteral("閉じる"));
    EXPECT_EQ(HoverName::of(control), hoverName);
    EXPECT_EQ(control->accessibleName(), QStringLiteral("閉じる"));
    leave(control);
}

TEST(HoverName, TheCardDrawsInTheAppearanceOfItsControl)
{
    for (const bool dark : {false, true}) {
        test::ClockScope time;
        QWidget window;
        window.resize(200, 200);
        Appearance::set(&window, dark);
        auto* control = new QWidget(&window);
        control->setGeometry(80, 100, 24, 24);
        auto* hoverName = new HoverName(control, QStringLiteral("検索"));
        window.show();
        time.clock.advance(60'000);
        enter(control);
        time.clock.advance(320 + 200);
        ASSERT_NE(hoverName->card(), nullptr);
        const QImage image = test::grabImage(hoverName->card());
        // Between the card's left edge and its label, on the middle row.
        int left = 0;
        const int middle = image.height() / 2;
        while (left < image.width() && qAlpha(image.pixel(left, middle)) < 255)
            ++left;
        const QColor card = QColor::fromRgb(Theme::resolve(Theme::card(), dark).rgb());
        EXPECT_LE(test::distance(test::pixel(image, left + 3, middle), card), 1) << dark;
        leave(control);
    }
}

TEST(HoverName, NamesAreLookedUpInTheInterfaceLanguage)
{
    UIText::setLanguage(QStringLiteral("en"));
    QWidget window;
    auto* control = new QWidget(&window);
    HoverName::install(control, QStringLiteral("閉じる"));
    EXPECT_EQ(control->accessibleName(), QStringLiteral("Close"));
    UIText::setLanguage(QStringLiteral("ja"));
    HoverName::install(control, QStringLiteral("閉じる"));
    EXPECT_EQ(control->accessibleName(), QStringLiteral("閉じる"));
}

} // namespace

} // namespace hover_name_tests
