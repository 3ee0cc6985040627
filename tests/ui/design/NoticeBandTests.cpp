// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/Environment.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/HoverName.h"
#include "ui/design/NoticeBand.h"
#include "ui/design/Theme.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace notice_band_tests {

using namespace wexly;
using Kind = NoticeBand::Kind;

namespace {

// A band laid out at `width` in a host of the canvas colour.
struct Shown {
    // Members are built in the order they are declared, so the clock scope is in place before the
    // host and the band exist, and it is undone only after the host has gone. The defaults suit
    // tests that don't care about size or appearance: 420 wide and dark.
    explicit Shown(NoticeBand::Content content, int width = 420, bool dark = true)
        : host(Theme::resolve(Theme::canvas(), dark), {width, 200})
    {
        Appearance::set(&host, dark);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        band = new NoticeBand(std::move(content));
        // Adding the band to a layout installed on the host makes it the host's child. The host
        // deletes it, so `band` stays a plain pointer and must not be used after this struct is
        // gone.
        layout->addWidget(band);
        // The stretch takes what is left of the host's 200 points of height, so the band keeps the
        // height its own content asks for. The wrapping test compares those heights.
        layout->addStretch();
        host.show();
        // Lays everything out now, so that tests can read geometry without running the event loop
        // first.
        layout->activate();
    }
    test::ClockScope time;
    test::Host host;
    NoticeBand* band;
};

// Each row gives the two titles and the two actions separately. The fourth row has a full main
// pair but a secondary title with no action, so one button must appear without the other.
TEST(NoticeBand, ShowsOnlyTheButtonsWithBothTitleAndAction)
{
    const auto nothing = [] {};
    const struct {
        std::optional<QString> actionTitle;
        bool action;
        std::optional<QString> secondaryTitle;
        bool secondary;
        bool showsAction;
        bool showsSecondary;
    } cases[] = {
        {std::nullopt, false, std::nullopt, false, false, false},
        {QStringLiteral("更新"), false, std::nullopt, false, false, false},
        {std::nullopt, true, std::nullopt, true, false, false},
        {QStringLiteral("更新"), true, QStringLiteral("あとで"), false, true, false},
        {QStringLiteral("更新"), true, QStringLiteral("あとで"), true, true, true},
    };
    for (const auto& c : cases) {
        // The band is never shown here: whether a button exists is settled when the band is built.
        // An absent action goes in as an empty std::function, and the dismiss action is present in
        // every row, which is why a close button is expected each time.
        NoticeBand band({Kind::info, QStringLiteral("新しい版があります"), c.actionTitle,
                         c.action ? std::function<void()>(nothing) : nullptr, c.secondaryTitle,
                         c.secondary ? std::function<void()>(nothing) : nullptr, nothing});
        EXPECT_EQ(band.actionButton() != nullptr, c.showsAction);
        EXPECT_EQ(band.secondaryButton() != nullptr, c.showsSecondary);
        ASSERT_NE(band.closeButton(), nullptr);
        EXPECT_EQ(HoverName::of(band.closeButton())->name(), QStringLiteral("閉じる"));
        EXPECT_EQ(HoverName::of(band.closeButton())->edge(), HoverName::Edge::top);
    }
}

TEST(NoticeBand, ButtonsInOrderAndEachRunsOnlyItsAction)
{
    QStringList ran;
    // The callbacks hold `ran` by reference, so it is declared before the band and outlives it.
    Shown shown({Kind::warning, QStringLiteral("接続が切れました"), QStringLiteral("再接続"), [&] { ran << "action"; },
                 QStringLiteral("詳細"), [&] { ran << "secondary"; }, [&] { ran << "dismiss"; }});
    NoticeBand* band = shown.band;
    EXPECT_TRUE(ran.isEmpty());
    const int secondary = band->secondaryButton()->geometry().left();
    const int action = band->actionButton()->geometry().left();
    const int close = band->closeButton()->geometry().left();
    // QRect::right() is the last column inside the rectangle (left + width - 1), so "less than"
    // already means that the text and the button don't overlap.
    EXPECT_LT(band->textView()->geometry().right(), secondary);
    EXPECT_LT(secondary, action);
    EXPECT_LT(action, close);
    // The close button is last, 6 points from the trailing edge.
    EXPECT_EQ(band->closeButton()->geometry().right() + 1, band->row()->width() - 6);
    EXPECT_EQ(band->closeButton()->size(), QSize(18, 18));
    EXPECT_EQ(band->actionButton()->height(), 22);

    QTest::mouseClick(band->secondaryButton(), Qt::LeftButton);
    QTest::mouseClick(band->actionButton(), Qt::LeftButton);
    QTest::mouseClick(band->closeButton(), Qt::LeftButton);
    // Comparing the whole list checks the order and also that each click ran one callback: a main
    // or secondary button that dismissed the band as well would leave an extra "dismiss" in it.
    EXPECT_EQ(ran, (QStringList{"secondary", "action", "dismiss"}));
}

// Heights are compared with each other instead of with fixed numbers, so the test doesn't depend
// on the metrics of the font in use.
TEST(NoticeBand, LongTextWrapsToASecondLineAndIsCutAfterIt)
{
    const QString word = QStringLiteral("ボードの保存に失敗しました。");
    const auto height = [&](const QString& text) {
        // Every call builds a new band in a host 260 wide and tears it down on return, so one
        // measurement can't affect the next.
        Shown shown({Kind::error, text, std::nullopt, nullptr, std::nullopt, nullptr, [] {}}, 260);
        return shown.band->height();
    };
    const int one = height(word);
    const int two = height(word + word);
    // Six copies of the sentence would need more than the two lines that two copies take, so an
    // equal height means the rest was cut.
    const int many = height(word + word + word + word + word + word);
    EXPECT_GT(two, one);
    EXPECT_EQ(many, two);
}

// The colour of the band's outline at the middle of its leading edge.
QColor outline(Kind kind, bool dark, bool floating)
{
    Shown shown({kind, QStringLiteral("お知らせ"), std::nullopt, nullptr, std::nullopt, nullptr, [] {}, floating},
                300, dark);
    // The host is grabbed instead of the band, so translucent colours arrive already blended with
    // the canvas behind them.
    const QImage image = test::grabImage(&shown.host);
    if (floating) {
        const QRect shape = shown.band->panel()->shapeRect().toRect();
        return test::pixel(image, shape.left(), shape.center().y());
    }
    // The host's layout has no margins, so an inline band begins at x = 0 and that column is its
    // outline. A floating band is measured from its panel's shape instead, as the shape need not
    // begin at the widget's edge.
    return test::pixel(image, 0, shown.band->height() / 2);
}

// The expected colour is built up in the order of painting: the background over the canvas, then
// the kind's tint over that result. Swapping the two blends gives another colour.
TEST(NoticeBand, InlineOutlineFollowsTheKindAndTheAppearance)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QColor canvas = Theme::resolve(Theme::canvas(), dark);
        QColor background = Theme::resolve(Theme::aiBackground(), dark);
        // The factor scales the alpha the theme colour already has instead of replacing it: an
        // alpha of 0.5 would become 0.35.
        background.setAlphaF(background.alphaF() * 0.7f);
        const QColor under = test::over(background, canvas);
        for (const Kind kind : {Kind::info, Kind::warning, Kind::error, Kind::success}) {
            QColor tint = Theme::resolve(NoticeBand::tint(kind), dark);
            tint.setAlphaF(tint.alphaF() * 0.35f);
            EXPECT_LE(test::distance(outline(kind, dark, false), test::over(tint, under)), 2) << int(kind);
        }
    }
    // Only the error red is the same in both appearances.
    EXPECT_EQ(Theme::resolve(NoticeBand::tint(Kind::error), false), Theme::resolve(NoticeBand::tint(Kind::error), true));
    // Together with the equality before it, this fixes the error red for both appearances.
    EXPECT_EQ(Theme::resolve(NoticeBand::tint(Kind::error), true), QColor::fromRgbF(0.94f, 0.42f, 0.38f));
}

TEST(NoticeBand, FloatingBandSitsOnAGlassPanelWithoutTheKindOutline)
{
    for (const bool dark : {false, true}) {
        const QColor edge = outline(Kind::error, dark, true);
        // The edge must be the glass fill over the canvas to within 1. The error kind is used
        // because a red outline there would move the pixel well away from that.
        const QColor glass = test::over(glassFill(dark), Theme::resolve(Theme::canvas(), dark));
        EXPECT_LE(test::distance(edge, glass), 1) << dark;
    }
    Shown shown({Kind::info, QStringLiteral("お知らせ"), std::nullopt, nullptr, std::nullopt, nullptr, [] {}, true});
    ASSERT_NE(shown.band->panel(), nullptr);
    EXPECT_DOUBLE_EQ(shown.band->panel()->radius(), 18);
    EXPECT_FALSE(shown.band->panel()->isInteractive());
    // With the solid panel style the band follows it.
    setGlassStyle(&shown.host, GlassStyle::solid);
    // The style is set on the host after the band was built and shown, so this checks that a later
    // change reaches a panel that already exists.
    EXPECT_TRUE(shown.band->panel()->drawsSolid());
}

} // namespace

} // namespace notice_band_tests
