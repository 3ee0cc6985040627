// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/SwatchPicker.h"

#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/UiTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAbstractButton>

#include <gtest/gtest.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace swatch_picker_tests {

using namespace wexly;

namespace {

using Option = SwatchPicker::Option;

// Three options at fixed places that the tests count on: the keyless one at 0, red at 1, blue at
// 2. Red and blue use one colour for both fill and outline, so a grabbed pixel is easy to check.
QList<Option> someOptions()
{
    const ThemeColor red = ThemeColor::fixed(QColor(200, 30, 30));
    const ThemeColor blue = ThemeColor::fixed(QColor(30, 30, 200));
    return {Option{std::nullopt, QStringLiteral("色なし"), Theme::canvas(), Theme::line()},
            Option{QStringLiteral("red"), QStringLiteral("赤"), red, red},
            Option{QStringLiteral("blue"), QStringLiteral("青"), blue, blue}};
}

// The option buttons of the open popover in order, or an empty list when it is closed. The
// pointers belong to that popover: ask again after each reopening.
QList<QAbstractButton*> squares(const SwatchPicker& picker)
{
    if (!picker.popover())
        return {};
    return picker.popover()->findChildren<QAbstractButton*>();
}

// Carries out pending deleteLater calls at once. No event loop runs in these tests, so a closed
// popover waiting for its deletion would otherwise linger.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

TEST(SwatchPicker, ShowsTheFirstMatchingOptionElseTheFirst)
{
    const QList<Option> options = someOptions();
    // A key that matches no option falls back to index 0, the same place as no key at all. "Blue"
    // lands there too, because case counts.
    const struct {
        std::optional<QString> current;
        qsizetype shown;
    } cases[] = {
        {QStringLiteral("blue"), 2},
        {QStringLiteral("red"), 1},
        {std::nullopt, 0},
        {QStringLiteral("nope"), 0},
        {QStringLiteral("Blue"), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SwatchPicker::shownIndex(options, c.current), c.shown) << c.current.value_or(QStringLiteral("(none)")).toStdString();
    // An absent current matches only the keyless option.
    EXPECT_TRUE(SwatchPicker::isCurrent(options[0], std::nullopt));
    // The fallback to the first option is only for what the button shows; isCurrent needs a real
    // match, so no keyed option is current when the key is absent.
    EXPECT_FALSE(SwatchPicker::isCurrent(options[1], std::nullopt));
}

TEST(SwatchPicker, FaceDrawsTheShownOption)
{
    test::Host host(QColor(255, 255, 255), {60, 40});
    // The host is the parent and deletes the picker, so no delete is needed here.
    auto* picker = new SwatchPicker(someOptions(), QStringLiteral("blue"), QStringLiteral("色"), {}, Popover::Edge::bottom, &host);
    picker->move(0, 0);
    picker->resize(picker->sizeHint());
    EXPECT_EQ(picker->sizeHint(), QSize(28, 28));
    EXPECT_EQ(HoverName::of(picker)->name(), QStringLiteral("色"));
    const QImage image = test::grabImage(&host);
    // The middle of the 28 by 28 button must be the blue of the chosen option, give or take a
    // small drawing difference. The corner at (2, 2) lies outside the drawn face and keeps the
    // host's white.
    EXPECT_LE(test::distance(test::pixel(image, 14, 14), QColor(30, 30, 200)), 2);
    EXPECT_EQ(test::pixel(image, 2, 2), QColor(255, 255, 255));
}

TEST(SwatchPicker, ChoosingHandsTheKeyOnAndCloses)
{
    // Declared before the picker, whose callback refers to it, so it outlives the picker.
    QList<std::optional<QString>> picks;
    SwatchPicker picker(someOptions(), QStringLiteral("red"), QStringLiteral("色"),
                        [&](const std::optional<QString>& key) { picks << key; });
    picker.show();
    picker.click();
    ASSERT_TRUE(picker.popover());
    EXPECT_TRUE(picker.popover()->isVisible());
    const QList<QAbstractButton*> row = squares(picker);
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(HoverName::of(row[2])->name(), QStringLiteral("青"));

    // The current one still calls pick and closes.
    row[1]->click();
    // Needed before popover() is checked, so that a deletion left pending by the click has been
    // carried out.
    settle();
    EXPECT_EQ(picks, (QList<std::optional<QString>>{QStringLiteral("red")}));
    EXPECT_FALSE(picker.popover());

    picker.click();
    // The earlier row belonged to the closed popover, so the squares are fetched again. Index 0 is
    // the keyless option, which hands on nullopt.
    squares(picker)[0]->click();
    settle();
    EXPECT_EQ(picks.last(), std::nullopt);
    EXPECT_FALSE(picker.popover());

    // A second click on the button closes the popover without a pick.
    picker.click();
    ASSERT_TRUE(picker.popover());
    picker.click();
    settle();
    EXPECT_FALSE(picker.popover());
    // Still the two picks from before, red and none: closing by the button adds nothing.
    EXPECT_EQ(picks.size(), 2);
}

TEST(SwatchPicker, NoOptionsShowsNothingAndOpensNothing)
{
    // The callback fails the test if it is ever called, which covers the click as well as both
    // choose() calls.
    SwatchPicker picker({}, std::nullopt, QStringLiteral("色"), [](const std::optional<QString>&) { ADD_FAILURE(); });
    picker.show();
    picker.click();
    EXPECT_FALSE(picker.popover());
    // With an empty list even index 0 is out of range. Both calls must return without reading an
    // option.
    picker.choose(0);
    picker.choose(-1);
}

TEST(ShapeFillPicker, SevenFillsInOrderAndDefaultForOthers)
{
    const QList<Option> options = ShapeFillPicker::options();
    QStringList keys;
    QStringList names;
    for (const Option& option : options) {
        // A missing key would turn into an empty string and fail the comparison below, so all
        // seven fills must have one.
        keys << option.key.value_or(QString());
        names << option.name;
    }
    EXPECT_EQ(keys, (QStringList{QStringLiteral("default"), QStringLiteral("accent"), QStringLiteral("yellow"),
                                 QStringLiteral("green"), QStringLiteral("blue"), QStringLiteral("pink"), QStringLiteral("gray")}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("薄い面"), QStringLiteral("強調"), QStringLiteral("黄"), QStringLiteral("緑"),
                                  QStringLiteral("青"), QStringLiteral("桃"), QStringLiteral("灰")}));
    EXPECT_EQ(ShapeFillPicker::swatch(QStringLiteral("accent")).stroke, Theme::ai());
    // Accent is built from one colour, full for the outline and at 0.35 opacity for the fill.
    EXPECT_EQ(ShapeFillPicker::swatch(QStringLiteral("accent")).fill, Theme::ai().withOpacity(0.35));
    EXPECT_EQ(ShapeFillPicker::swatch(QStringLiteral("green")).fill, Theme::shapeTint(QStringLiteral("green"))->fill);
    // What any unlisted key gets. "Green" is in the loop to show that only the exact spelling
    // "green" finds its tint.
    const ShapeFillPicker::Swatch fallback{Theme::shapeFill(), Theme::ink().withOpacity(0.35)};
    for (const char* key : {"default", "nope", "", "Green"})
        EXPECT_EQ(ShapeFillPicker::swatch(QString::fromLatin1(key)), fallback) << key;

    // None counts as "default" and is outlined; a key outside the seven shows "default", none outlined.
    QStringList picks;
    // make() returns a plain pointer and no parent is given, so the test takes ownership. The
    // callback here gets a plain key, not an optional one as with SwatchPicker itself.
    std::unique_ptr<SwatchPicker> none(ShapeFillPicker::make(std::nullopt, [&](const QString& key) { picks << key; }));
    EXPECT_EQ(HoverName::of(none.get())->name(), QStringLiteral("面の色"));
    EXPECT_EQ(none->current(), QStringLiteral("default"));
    none->show();
    none->click();
    ASSERT_TRUE(none->popover());
    // Picks by position: default 0, accent 1, yellow 2, green 3, blue 4.
    none->choose(4);
    EXPECT_EQ(picks, QStringList{QStringLiteral("blue")});
    qsizetype thick = 0;
    // Adds one for each option that would be outlined, so 0 means that an unknown key outlines
    // none.
    for (const Option& option : options)
        thick += SwatchPicker::isCurrent(option, QStringLiteral("nope"));
    EXPECT_EQ(thick, 0);
    // An unknown key and "default" both show the first option. Only the outline tells them apart,
    // which is why the count above is checked separately.
    EXPECT_EQ(SwatchPicker::shownIndex(options, QStringLiteral("nope")), 0);
    EXPECT_EQ(SwatchPicker::shownIndex(options, QStringLiteral("default")), 0);
}

} // namespace swatch_picker_tests
