// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/FormatControls.h"

#include "domain/content/BoardText.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/ColorPanelBridge.h"
#include "ui/UiTestSupport.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace format_controls_tests {

using namespace wexly;

namespace {

// Checks the text format controls: colour names, the font family and text colour menus, the colour
// panel, the swatches and the toggles. Menu items are examined as plain data and run through their
// actions, while looks are checked by drawing a widget or icon into an image and reading its
// pixels. The controls are given the current value and a callback, so no board is needed. The
// expected titles are Japanese, which is why the language is set around each test.
class FormatControlsTest : public ::testing::Test {
protected:
    void SetUp() override { UIText::setLanguage(QStringLiteral("ja")); }
    // The language is a static setting that outlives the test, so a test that switches to English
    // must not leave it so for the next one.
    void TearDown() override { UIText::setLanguage(QStringLiteral("ja")); }
};

// Plain titles without any check mark; checkedAt() reports the marks on their own.
QStringList titles(const QList<PopUpItem>& items)
{
    QStringList out;
    for (const PopUpItem& item : items)
        out << item.title;
    return out;
}

// Returns the indexes of the marked items, so one comparison shows both how many are marked and
// where.
QList<qsizetype> checkedAt(const QList<PopUpItem>& items)
{
    QList<qsizetype> out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].checked)
            out << i;
    }
    return out;
}

// Fails if the item is no action or has an empty callback. ASSERT_TRUE leaves only this helper, so
// the calling test carries on with its next line.
void run(const PopUpItem& item)
{
    const auto* action = std::get_if<PopUpItem::Action>(&item.kind);
    ASSERT_TRUE(action && action->run);
    action->run();
}

// The widget drawn on a transparent image.
QImage drawn(QWidget* widget)
{
    // No layout has sized the widget, so it takes the size it asks for.
    widget->resize(widget->sizeHint());
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency, the alpha of a pixel tells whether the widget drew there.
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise cover the
    // transparent pixels.
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    // Converted out of the premultiplied format, so that a half-transparent pixel gives its own
    // colour and not a darkened one.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Counts pixels of more than half opacity. A faint background of alpha 31 adds nothing, so the
// count follows the strokes of the icon.
int inked(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    }
    return count;
}

} // namespace

TEST_F(FormatControlsTest, ColourNamesShowAsTheirNamesAndOtherTextsUnchanged)
{
    // Only the exact lower-case names are translated. A hex value, an unknown name, "Red" with a
    // capital and the empty string come back unchanged in both languages.
    const struct {
        const char* name;
        const char* ja;
        const char* en;
    } cases[] = {
        {"default", "既定", "Default"}, {"gray", "灰", "Gray"},     {"purple", "紫", "Purple"},
        {"pink", "桃", "Pink"},        {"#1A334D", "#1A334D", "#1A334D"}, {"nope", "nope", "nope"},
        {"Red", "Red", "Red"},         {"", "", ""},
    };
    for (const auto& c : cases) {
        UIText::setLanguage(QStringLiteral("ja"));
        EXPECT_EQ(FormatControls::colorName(QString::fromUtf8(c.name)), QString::fromUtf8(c.ja)) << c.name;
        // The same name is asked for again after the switch, so a result kept from the first
        // language would show up here.
        UIText::setLanguage(QStringLiteral("en"));
        EXPECT_EQ(FormatControls::colorName(QString::fromUtf8(c.name)), QString::fromUtf8(c.en)) << c.name;
    }
    // A text that is itself a key of the table stays as it is: only colour names are looked up.
    EXPECT_EQ(FormatControls::colorName(QStringLiteral("閉じる")), QStringLiteral("閉じる"));
}

TEST_F(FormatControlsTest, FontFamilyMenuMarksTheCurrentFamilyAndPicksTheChosenOne)
{
    const QStringList families{QStringLiteral("ゴシック"), QStringLiteral("明朝"), QStringLiteral("丸ゴシック"),
                               QStringLiteral("等幅"), QStringLiteral("手書き風")};
    std::optional<BoardFont> picked;
    const auto pick = [&](BoardFont font) { picked = font; };

    // Without a current family, nothing is marked, but all five entries are still offered.
    const QList<PopUpItem> none = FormatControls::fontFamilyItems(std::nullopt, pick);
    EXPECT_EQ(titles(none), families);
    EXPECT_TRUE(checkedAt(none).isEmpty());

    const QList<PopUpItem> mono = FormatControls::fontFamilyItems(BoardFont::mono, pick);
    // Index 3 is "等幅", the fixed-width family.
    EXPECT_EQ(checkedAt(mono), QList<qsizetype>{3});
    // Entries 2 and 4 are not the marked one; each passes its own family to the callback, whatever
    // the current one is.
    run(mono[2]);
    EXPECT_EQ(picked, BoardFont::rounded);
    run(mono[4]);
    EXPECT_EQ(picked, BoardFont::hand);
}

TEST_F(FormatControlsTest, FontFamilyFaceShowsTheLabelInTheFamilysOwnFont)
{
    // With no family given, the face uses the system font.
    const QFont sans = FormatControls::fontFamilyFaceFont(std::nullopt);
    EXPECT_EQ(sans.family(), systemFont(12, QFont::Normal).family());
    const QFont mono = FormatControls::fontFamilyFaceFont(BoardFont::mono);
    EXPECT_EQ(mono.family(), monospacedSystemFont(12, QFont::Normal).family());
    // Without this line the two checks above could both hold on a system where the two families
    // are the same.
    EXPECT_NE(mono.family(), sans.family());
    for (const QFont& font : {sans, mono, FormatControls::fontFamilyFaceFont(BoardFont::serif)}) {
        // As large as the bar's other 12-point texts, not a third larger.
        EXPECT_DOUBLE_EQ(font.pointSizeF(), Theme::font(12).pointSizeF());
        EXPECT_FALSE(font.italic());
        EXPECT_EQ(font.weight(), QFont::Normal);
    }

    // The callback may be empty here, since the face is only measured and never pressed.
    std::unique_ptr<QWidget> face(FormatControls::fontFamilyMenu(BoardFont::mono, {}));
    EXPECT_EQ(face->sizeHint().height(), 28);
    ASSERT_TRUE(HoverName::of(face.get()));
    EXPECT_EQ(HoverName::of(face.get())->name(), QStringLiteral("字体"));
    // Sized to its label: a longer label gives a wider face, and the row never stretches it.
    std::unique_ptr<QWidget> rounded(FormatControls::fontFamilyMenu(BoardFont::rounded, {}));
    // "丸ゴシック" has five characters against the two of "等幅", so its face must be wider.
    EXPECT_GT(rounded->sizeHint().width(), face->sizeHint().width());
    // "ゴシック" takes the room of its 12-point label and chevron, and no more.
    std::unique_ptr<QWidget> sansFace(FormatControls::fontFamilyMenu(BoardFont::sans, {}));
    const double label = QFontMetricsF(Theme::font(12)).horizontalAdvance(QStringLiteral("ゴシック "));
    // The bound is the sum rounded up, plus 4 points of slack. With a label 60.3 wide the sum is
    // 82.3, which rounds up to 83 and allows a face of up to 87.
    EXPECT_LE(sansFace->sizeHint().width(), std::ceil(7 + label + 8 + 7) + 4);
    EXPECT_EQ(face->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST_F(FormatControlsTest, TextColourMenuMarksOnlyAListedCurrentName)
{
    // A mark needs a current value that is one of the nine listed names. "default" is entry 0 and
    // "purple" entry 8; a hex colour, an unknown name and no value at all mark nothing.
    const struct {
        std::optional<QString> current;
        QList<qsizetype> marked;
    } cases[] = {
        {QStringLiteral("default"), {0}},
        {QStringLiteral("purple"), {8}},
        {QStringLiteral("#1A334D"), {}},
        {QStringLiteral("nope"), {}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const QList<PopUpItem> items = FormatControls::textColorItems(c.current, {});
        // Nine colours, a divider and the entry for other colours. The test stops here on another
        // count, as the indexes below would be out of range.
        ASSERT_EQ(items.size(), 11);
        EXPECT_EQ(titles(items).mid(0, 9), (QStringList{QStringLiteral("既定"), QStringLiteral("灰"), QStringLiteral("黄"),
                                                        QStringLiteral("緑"), QStringLiteral("青"), QStringLiteral("桃"),
                                                        QStringLiteral("赤"), QStringLiteral("橙"), QStringLiteral("紫")}));
        EXPECT_TRUE(std::holds_alternative<PopUpItem::Divider>(items[9].kind));
        EXPECT_EQ(items[10].title, QStringLiteral("ほかの色…"));
        EXPECT_EQ(checkedAt(items), c.marked) << c.current.value_or(QStringLiteral("(none)")).toStdString();
        // All nine colours have an icon, whether or not they are the current one.
        for (qsizetype i = 0; i < 9; ++i)
            EXPECT_FALSE(items[i].icon.isNull()) << i;
    }

    QString picked;
    const QList<PopUpItem> items = FormatControls::textColorItems(std::nullopt, [&](const QString& c) { picked = c; });
    // The callback gets the stored name, not the title: "赤" passes "red".
    run(items[6]);
    EXPECT_EQ(picked, QStringLiteral("red"));
    run(items[0]);
    EXPECT_EQ(picked, QStringLiteral("default"));

    // The built menu shows the mark as the current entry's icon, and no check box beside it.
    QMenu* menu = PopUpMenu::build(FormatControls::textColorItems(QStringLiteral("green"), {}));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 11);
    // Entry 3 is green, the current colour of this menu.
    EXPECT_FALSE(actions[3]->isCheckable());
    EXPECT_FALSE(actions[3]->icon().isNull());
}

TEST_F(FormatControlsTest, TextColourBarFollowsTheCurrentColour)
{
    // No colour, the default and an unknown name all fall back to the theme's text colour.
    EXPECT_EQ(FormatControls::textColorBar(std::nullopt), Theme::text());
    EXPECT_EQ(FormatControls::textColorBar(QStringLiteral("default")), Theme::text());
    EXPECT_EQ(FormatControls::textColorBar(QStringLiteral("nope")), Theme::text());
    EXPECT_EQ(FormatControls::textColorBar(QStringLiteral("#1A334D")).light, QColor(0x1A, 0x33, 0x4D));
    EXPECT_EQ(FormatControls::textColorBar(QStringLiteral("red")), BoardText::color(QStringLiteral("red")));

    // Drawn: the bar under the "A" is the hex colour.
    std::unique_ptr<QWidget> face(FormatControls::textColorMenu(QStringLiteral("#1A334D"), QStringLiteral("文字色"), {}));
    EXPECT_EQ(face->sizeHint(), QSize(28, 28));
    EXPECT_EQ(HoverName::of(face.get())->name(), QStringLiteral("文字色"));
    const QImage image = drawn(face.get());
    bool found = false;
    // Scans down the middle column of the lower half, rows 14 to 27, and stops at the first opaque
    // pixel close to the colour. The bar's exact row is thus left open, and a distance of 2 allows
    // for rounding.
    for (int y = 14; y < 28 && !found; ++y)
        found = test::distance(test::pixel(image, 14, y), QColor(0x1A, 0x33, 0x4D)) <= 2 && qAlpha(image.pixel(14, y)) == 255;
    EXPECT_TRUE(found) << "no bar of the current colour";
}

TEST_F(FormatControlsTest, OtherColoursOpenThePanelOnTheCurrentColourAndPassEveryPick)
{
    // The panel needs one concrete colour, so the theme's text colour is resolved for the light
    // appearance in the expected values.
    const bool dark = false;
    EXPECT_EQ(FormatControls::panelInitial(QStringLiteral("#1A334D"), dark), QColor(0x1A, 0x33, 0x4D));
    EXPECT_EQ(FormatControls::panelInitial(QStringLiteral("nope"), dark), Theme::resolve(Theme::text(), dark));
    EXPECT_EQ(FormatControls::panelInitial(std::nullopt, dark), Theme::resolve(Theme::text(), dark));

    QStringList picks;
    const QList<PopUpItem> items = FormatControls::textColorItems(QStringLiteral("#1A334D"), [&](const QString& c) { picks << c; });
    // The last entry opens the panel instead of passing a colour to the callback.
    run(items.last());
    QColorDialog* panel = ColorPanelBridge::shared().panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    // The panel must start on the current colour, so that the user adjusts that one.
    EXPECT_EQ(ColorPanelBridge::hex(panel->currentColor()), QStringLiteral("#1A334D"));
    EXPECT_TRUE(picks.isEmpty()) << "opening is no pick";
    // No button of the dialog is pressed: changing its current colour is enough to reach the
    // callback. Red 0x20, green 0x40 and blue 0x60 arrive as "#204060".
    panel->setCurrentColor(QColor(0x20, 0x40, 0x60));
    panel->setCurrentColor(QColor(0xFF, 0x00, 0x80));
    EXPECT_EQ(picks, (QStringList{QStringLiteral("#204060"), QStringLiteral("#FF0080")})) << "each change applies at once";
    // The panel is shared, so it is hidden again and does not stay open for later tests.
    panel->hide();
}

TEST_F(FormatControlsTest, SwatchColours)
{
    // Orange and red take their text colours, default and gray the theme's inks, green and pink
    // the note colours. An unknown name falls back to the yellow note, not to the text colour as
    // the bar does.
    const struct {
        const char* name;
        ThemeColor color;
    } cases[] = {
        {"orange", *BoardText::nsColor(QStringLiteral("orange"))},
        {"red", *BoardText::nsColor(QStringLiteral("red"))},
        {"#1A334D", ThemeColor::fixed(QColor(0x1A, 0x33, 0x4D))},
        {"default", Theme::text()},
        {"gray", Theme::text2()},
        {"green", ThemeColor::noteColor(QStringLiteral("green"))},
        {"pink", ThemeColor::noteColor(QStringLiteral("pink"))},
        {"nope", ThemeColor::noteColor(QStringLiteral("yellow"))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatControls::swatchColor(QString::fromLatin1(c.name)), c.color) << c.name;
    // Shows that the gray row above is a real distinction: the swatch is the theme's text2 and not
    // the gray of the notes.
    EXPECT_NE(FormatControls::swatchColor(QStringLiteral("gray")), ThemeColor::noteColor(QStringLiteral("gray")));

    // A disc inset one point: filled at the centre, clear at the corners and at the edge midpoints.
    const QImage disc = FormatControls::swatchImage(QStringLiteral("#1A334D")).pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
    // The pixel positions below assume exactly 24 by 24 pixels.
    ASSERT_EQ(disc.size(), QSize(24, 24));
    EXPECT_EQ(test::pixel(disc, 12, 12), QColor(0x1A, 0x33, 0x4D));
    EXPECT_EQ(qAlpha(disc.pixel(12, 12)), 255);
    // With an inset of one point, row 0 and column 0 stay clear even at their midpoints, where a
    // disc reaching the edge would leave ink.
    for (const QPoint p : {QPoint(0, 0), QPoint(23, 23), QPoint(12, 0), QPoint(0, 12)})
        EXPECT_EQ(qAlpha(disc.pixel(p)), 0) << p.x() << "," << p.y();
    // Three rows down the disc has begun, so the inset cannot be much larger than one point.
    EXPECT_GT(qAlpha(disc.pixel(12, 3)), 128);
}

TEST_F(FormatControlsTest, ToggleLooksFollowTheGivenState)
{
    // Both toggles share this counter, but only the one that is off gets clicked.
    int clicks = 0;
    std::unique_ptr<Button> off(FormatControls::toggle(QStringLiteral("bold"), false, QStringLiteral("太く（⌘B）"), [&] { ++clicks; }));
    std::unique_ptr<Button> on(FormatControls::toggle(QStringLiteral("bold"), true, QStringLiteral("太く（⌘B）"), [&] { ++clicks; }));
    EXPECT_EQ(off->sizeHint(), QSize(26, 28));
    EXPECT_EQ(off->labelColor(), Theme::text2());
    EXPECT_EQ(on->labelColor(), Theme::text());
    // The "⌘B" inside the hint is taken out of the name and shown as "Ctrl+B".
    EXPECT_EQ(HoverName::shown(HoverName::of(on.get())->name()).keys, QStringLiteral("Ctrl+B"));

    // On: a faint ink background away from the icon; off: clear. Semibold strokes ink more.
    const QImage offImage = drawn(off.get());
    const QImage onImage = drawn(on.get());
    // The point lies near the left edge at half height, beside the icon, so only a background
    // could colour it.
    EXPECT_EQ(qAlpha(offImage.pixel(3, 14)), 0);
    // 0.12 of 255 is 30.6, so alphas from 28 to 33 pass.
    EXPECT_NEAR(qAlpha(onImage.pixel(3, 14)), 0.12 * 255, 3);
    // The faint background is below the threshold of inked(), so the larger count comes from the
    // thicker strokes alone.
    EXPECT_GT(inked(onImage), inked(offImage));

    // A click runs the action and leaves the look to the caller's next rebuild.
    off->show();
    // This is the centre of the 26 by 28 face, the size that drawn() gave it.
    QTest::mouseClick(off.get(), Qt::LeftButton, {}, QPoint(13, 14));
    EXPECT_EQ(clicks, 1);
    // The button does not switch itself on, so its look keeps to the state it was built with.
    EXPECT_FALSE(off->isChecked());
    EXPECT_EQ(off->labelColor(), Theme::text2());
}

} // namespace format_controls_tests
