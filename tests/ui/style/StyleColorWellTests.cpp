// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/StyleColorWell.h"
#include "ui/style/StyleSwatch.h"

#include "services/localization/UIText.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/platform/ColorPanelBridge.h"

#include "ui/UiTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace style_color_well_tests {

using namespace wexly;
using Paint = NodeStyle::Paint;
using StyleColor = NodeStyle::StyleColor;

namespace {

Paint colour(const char* text) { return Paint{Paint::Color{*StyleColor::fromText(QString::fromLatin1(text))}}; }

Paint gradient()
{
    return Paint{Paint::Linear{180, {{*StyleColor::fromText(u"#000000"), 0}, {*StyleColor::fromText(u"#FFFFFF"), 1}}}};
}

struct Picks {
    QList<std::pair<std::optional<Paint>, bool>> calls;
    PaintPick pick()
    {
        return [this](const std::optional<Paint>& paint, bool continuing) { calls.append({paint, continuing}); };
    }
};

QStringList marked(const StyleColorGrid& grid)
{
    QStringList out;
    for (const QAbstractButton* chip : grid.chips()) {
        if (StyleColorGrid::isMarked(chip))
            out.append(chip->accessibleName());
    }
    return out;
}

} // namespace

// The well's text, the marked chip and the code field's first text for each kind of value.
TEST(StyleColorWell, TextsMarksAndCodesByValue)
{
    UIText::setLanguage(QStringLiteral("ja"));
    const struct {
        const char* name;
        std::optional<Paint> value;
        const char* text;
        QStringList marked;
        const char* code;
    } cases[] = {
        {"unset", std::nullopt, "既定", {"既定（今までの色）"}, ""},
        {"none", Paint{Paint::None{}}, "なし", {"なし"}, ""},
        {"gradient", gradient(), "グラデーション", {}, ""},
        {"ink", colour("var(--ink)"), "文字", {"文字（表示に合わせて変わる）"}, "var(--ink)"},
        {"rule", colour("var(--rule)"), "rule", {}, "var(--rule)"},
        {"palette", colour("#e5484d"), "#E5484D", {"#E5484D"}, "#E5484D"},
        {"translucent", colour("rgba(229, 72, 77, 0.5)"), "rgba(229, 72, 77, 0.5)", {}, "rgba(229, 72, 77, 0.5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StyleColorWell::describe(c.value), QString::fromUtf8(c.text));
        StyleColorGrid grid(c.value, true, {}, {});
        EXPECT_EQ(marked(grid), c.marked);
        EXPECT_EQ(grid.codeField()->text(), QString::fromUtf8(c.code));
    }
    // Without "none" on offer its chip is absent: one special chip, eight tokens, 32 codes.
    StyleColorGrid plain(Paint{Paint::None{}}, false, {}, {});
    EXPECT_EQ(plain.chips().size(), 1 + 8 + 32);
    EXPECT_TRUE(marked(plain).isEmpty());
}

// Codes typed into the field: with or without "#", short, functional and token forms are
// taken; five digits and colour words are ignored and keep the popover's text.
TEST(StyleColorWell, TypedCodesArePickedOrIgnored)
{
    const struct {
        const char* typed;
        const char* picked; // none: ignored
    } cases[] = {
        {"e5484d", "#E5484D"},        {"#E5484D", "#E5484D"}, {"  #e5484d  ", "#E5484D"}, {"#FFF", "#FFFFFF"},
        {"rgb(229, 72, 77)", "#E5484D"}, {"var(--accent)", "var(--accent)"}, {"#12345", nullptr}, {"white", nullptr},
        {"red", nullptr},             {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Picks picks;
        StyleColorGrid grid(std::nullopt, true, picks.pick(), {});
        grid.codeField()->setText(QString::fromUtf8(c.typed));
        grid.submitCode();
        if (!c.picked) {
            EXPECT_TRUE(picks.calls.isEmpty());
            EXPECT_EQ(grid.codeField()->text(), QString::fromUtf8(c.typed));
            continue;
        }
        ASSERT_EQ(picks.calls.size(), 1);
        EXPECT_EQ(picks.calls[0].first, colour(c.picked));
        EXPECT_FALSE(picks.calls[0].second);
    }
    EXPECT_FALSE(StyleColorGrid::parseCode(QString(100 * 1024, u'f')));
    EXPECT_FALSE(StyleColorGrid::parseCode(QStringLiteral("rgb(") + QString(100 * 1024, u'1') + u')'));
}

// Chips pick one at a time without closing, never as a continuing change.
TEST(StyleColorWell, ChipsPickWithoutClosing)
{
    Picks picks;
    int closes = 0;
    StyleColorGrid grid(std::nullopt, true, picks.pick(), [&] { ++closes; });
    const QList<QAbstractButton*> chips = grid.chips();
    ASSERT_GE(chips.size(), 11);
    chips[0]->click();  // 既定
    chips[1]->click();  // なし
    chips[2]->click();  // 文字
    chips.last()->click();
    ASSERT_EQ(picks.calls.size(), 4);
    EXPECT_EQ(picks.calls[0].first, std::nullopt);
    EXPECT_EQ(picks.calls[1].first, Paint{Paint::None{}});
    EXPECT_EQ(picks.calls[2].first, colour("var(--ink)"));
    EXPECT_EQ(picks.calls[3].first, colour("#9E2B72"));
    for (const auto& call : picks.calls)
        EXPECT_FALSE(call.second);
    EXPECT_EQ(closes, 0);
}

// The swatch shows the paint, the surface colour for none set, in both appearances.
TEST(StyleColorWell, TheSwatchShowsThePaintInBothAppearances)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        EXPECT_EQ(StyleSwatch::fill(std::nullopt, dark).color(), Theme::resolve(Theme::surface(), dark));
        EXPECT_EQ(StyleSwatch::fill(colour("#E5484D"), dark).color(), QColor(0xE5, 0x48, 0x4D));
        test::Host host(dark ? QColor(20, 20, 20) : QColor(250, 250, 250), {120, 40});
        Appearance::set(&host, dark);
        StyleColorWell well(QStringLiteral("塗り"), colour("#0090FF"), true, {}, &host);
        well.setGeometry(0, 8, 98, 24);
        const QImage image = test::grabImage(&host);
        EXPECT_LE(test::distance(test::pixel(image, 10, 20), QColor(0x00, 0x90, 0xFF)), 2);
    }
}

// "ほかの色…" closes the popover first and starts the system panel at the colour in force when
// pressed; every colour the panel reports then reaches `pick` as a continuing change, also
// after the popover has gone.
TEST(StyleColorWell, TheOtherColourButtonClosesThenStreamsPicks)
{
    Picks picks;
    test::Host host(QColor(250, 250, 250), {200, 60});
    StyleColorWell well(QStringLiteral("塗り"), colour("#E5484D"), true, picks.pick(), &host);
    well.setGeometry(10, 10, 98, 24);
    host.show();
    well.setOpen(true);
    ASSERT_TRUE(well.grid());
    // The value changed while the grid was open: the panel starts from the new one.
    well.setValue(colour("#0090FF"));
    auto* other = well.grid()->findChild<QPushButton*>(QStringLiteral("style.otherColor"));
    ASSERT_TRUE(other);
    other->click();
    EXPECT_FALSE(well.isOpen());
    QColorDialog* panel = ColorPanelBridge::shared().panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->currentColor(), QColor(0x00, 0x90, 0xFF));
    EXPECT_TRUE(picks.calls.isEmpty()) << "the starting colour is no pick";

    panel->setCurrentColor(QColor(0x30, 0xA4, 0x6C));
    QCoreApplication::processEvents(); // the popover is deleted
    panel->setCurrentColor(QColor(0x12, 0xA5, 0x94));
    ASSERT_EQ(picks.calls.size(), 2);
    EXPECT_EQ(picks.calls[0].first, colour("#30A46C"));
    EXPECT_EQ(picks.calls[1].first, colour("#12A594"));
    EXPECT_TRUE(picks.calls[0].second);
    EXPECT_TRUE(picks.calls[1].second);
    EXPECT_FALSE(well.isOpen());
    // The bridge keeps its receiver: leave it one that outlives this test.
    ColorPanelBridge::shared().open(QColor(Qt::white), [](const QString&) {});
    panel->hide();
}

} // namespace style_color_well_tests
