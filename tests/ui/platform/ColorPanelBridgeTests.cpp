// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/ColorPanelBridge.h"

#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace color_panel_bridge_tests {

using namespace wexly;

// Checks how colours are written as hex text and which receiver hears of a pick. The second test
// works on the one shared bridge: it opens the panel, types a colour, opens it again with another
// receiver and sets a colour directly.
TEST(ColorPanelBridge, ColoursAsHashAndSixUpperCaseDigits)
{
    // Halves round up: 0.1 of 255 is 25.5 and gives 1A (26), 0.3 is 76.5 and gives 4D (77). Alpha
    // is dropped, and HSV and CMYK colours are converted to RGB first.
    const struct {
        QColor color;
        const char* hex;
    } cases[] = {
        {QColor::fromRgbF(0.1f, 0.2f, 0.3f), "#1A334D"},
        {QColor::fromRgbF(1, 1, 1, 0.2f), "#FFFFFF"},
        {QColor(0, 0, 0), "#000000"},
        {QColor::fromHsvF(0, 1, 1), "#FF0000"},
        {QColor::fromCmykF(0, 0, 0, 1), "#000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorPanelBridge::hex(c.color), QString::fromLatin1(c.hex)) << c.hex;
}

TEST(ColorPanelBridge, PicksGoToTheLatestReceiverAndTheInitialColourToNone)
{
    ColorPanelBridge& bridge = ColorPanelBridge::shared();
    QStringList first;
    QStringList second;
    bridge.open(QColor(10, 20, 30), [&](const QString& hex) { first << hex; });
    QColorDialog* panel = bridge.panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isModal());
    EXPECT_FALSE(panel->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_TRUE(panel->testOption(QColorDialog::NoButtons));
    EXPECT_TRUE(first.isEmpty()) << "the initial colour is no pick";

    // The HTML field, as typed.
    QLineEdit* html = nullptr;
    // The field is recognised by its text, which starts with #.
    for (QLineEdit* field : panel->findChildren<QLineEdit*>()) {
        if (field->text().startsWith(u'#'))
            html = field;
    }
    ASSERT_TRUE(html);
    html->clear();
    // Keys arrive one by one, and #1A3 is already a valid colour on the way, so only the last pick
    // is compared.
    QTest::keyClicks(html, QStringLiteral("#1A334D"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.last(), QStringLiteral("#1A334D"));
    EXPECT_TRUE(panel->isVisible()) << "the panel stays open";

    bridge.open(QColor(Qt::white), [&](const QString& hex) { second << hex; });
    // Counted after the second open, so the check covers just the colour set next.
    const qsizetype before = first.size();
    panel->setCurrentColor(QColor(0, 255, 0));
    EXPECT_EQ(first.size(), before) << "the earlier receiver gets nothing more";
    // Exactly one entry: the white that the panel was opened with is not reported to the new
    // receiver either.
    EXPECT_EQ(second, QStringList{QStringLiteral("#00FF00")});
    // The bridge is shared, so its panel would otherwise stay on screen after this test.
    panel->hide();
}

} // namespace color_panel_bridge_tests
