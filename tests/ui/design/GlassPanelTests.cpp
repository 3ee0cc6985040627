// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/Environment.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/PerfFlags.h"
#include "ui/design/Theme.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace glass_panel_tests {

using namespace wexly;
using wexly::test::Host;

namespace {

TEST(GlassStyle, RawValuesAreExact)
{
    EXPECT_EQ(allGlassStyles(), (QList<GlassStyle>{GlassStyle::solid, GlassStyle::regular}));
    EXPECT_EQ(glassStyleFromString(u"solid"), GlassStyle::solid);
    EXPECT_EQ(glassStyleFromString(u"regular"), GlassStyle::regular);
    for (const char16_t* other : {u"Solid", u"SOLID", u"solid ", u"", u"glass"})
        EXPECT_FALSE(glassStyleFromString(other));
    for (GlassStyle style : allGlassStyles())
        EXPECT_EQ(glassStyleFromString(toString(style)), style);
    EXPECT_EQ(label(GlassStyle::solid), QStringLiteral("ベタ塗り"));
    EXPECT_EQ(label(GlassStyle::regular), QStringLiteral("標準"));
}

TEST(GlassStyle, HandedDownFromTheWindowWithRegularByDefault)
{
    QWidget window;
    auto* band = new QWidget(&window);
    auto* inner = new QWidget(band);
    EXPECT_EQ(glassStyle(inner), GlassStyle::regular);
    EXPECT_FALSE(compactBand(inner));
    setGlassStyle(&window, GlassStyle::solid);
    setCompactBand(band, true);
    EXPECT_EQ(glassStyle(inner), GlassStyle::solid);
    EXPECT_TRUE(compactBand(inner));
    EXPECT_FALSE(compactBand(&window));
}

TEST(PerfFlags, ValueAfterTheFirstOffSplitAtCommas)
{
    const struct {
        QStringList arguments;
        QSet<QString> off;
    } cases[] = {
        {{"wexly", "--off", "glass,nodes"}, {"glass", "nodes"}},
        {{"wexly", "--off", ",glass,"}, {"glass"}},
        {{"wexly", "--off"}, {}},
        {{"wexly"}, {}},
        {{"wexly", "--off", "grid", "--off", "edges"}, {"grid"}},
        {{"wexly", "--off", " glass,Nodes"}, {" glass", "Nodes"}},
        {{"--off", "thumbs"}, {"thumbs"}},
        {{"wexly", "--off", "--off", "sharp"}, {"--off"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PerfFlags::parse(c.arguments), c.off) << c.arguments.join(u' ').toStdString();
}

TEST(GlassPanel, SolidForTheSolidStyleOrWhenGlassIsSwitchedOff)
{
    EXPECT_TRUE(GlassPanel::solidLook(GlassStyle::solid, {}));
    EXPECT_FALSE(GlassPanel::solidLook(GlassStyle::regular, {}));
    EXPECT_TRUE(GlassPanel::solidLook(GlassStyle::regular, {QStringLiteral("glass")}));
    EXPECT_FALSE(GlassPanel::solidLook(GlassStyle::regular, {QStringLiteral("nodes"), QStringLiteral("Glass")}));
}

// A 120 × 40 panel on a canvas-coloured window, grabbed.
struct PanelShot {
    QImage image;
    QRect shape;
    QColor background;
};

PanelShot shoot(bool dark, GlassStyle style, std::optional<QColor> under = std::nullopt)
{
    // In 8 bits per channel, as grabbed.
    const QColor background = QColor::fromRgb(under.value_or(Theme::resolve(Theme::canvas(), dark)).rgb());
    Host host(background, {200, 110});
    Appearance::set(&host, dark);
    setGlassStyle(&host, style);
    auto* content = new QWidget;
    content->setFixedSize(120, 40);
    GlassPanel* panel = glassPanel(content, 10);
    panel->setParent(&host);
    panel->move(20, 20);
    panel->adjustSize();
    host.show();
    return {test::grabImage(&host), panel->shapeRect().translated(panel->pos()).toRect(), background};
}

TEST(GlassPanel, SolidLookHasFillShadowAndBorderInBothAppearances)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const PanelShot shot = shoot(dark, GlassStyle::solid);
        ASSERT_EQ(shot.shape.size(), QSize(120, 40));
        const QPoint centre = shot.shape.center();
        const QColor fill = Theme::resolve(Theme::panel(), dark);
        EXPECT_LE(test::distance(test::pixel(shot.image, centre.x(), centre.y()), fill), 1);
        // The hairline along the top edge.
        const QColor border = test::over(Theme::resolve(Theme::line(), dark), fill);
        EXPECT_LE(test::distance(test::pixel(shot.image, centre.x(), shot.shape.top()), border), 2);
        // The shadow below the bottom edge, none far away.
        const QColor below = test::pixel(shot.image, centre.x(), shot.shape.bottom() + 3);
        EXPECT_LT(below.lightness(), shot.background.lightness() - 1);
        EXPECT_EQ(test::pixel(shot.image, centre.x(), shot.shape.bottom() + 20), shot.background);
    }
}

// Without the platform's blurred material, the regular look is the panel colour itself: what
// lies below (a white slide under a white label) never shows through.
TEST(GlassPanel, RegularLookIsThePanelColourOverAnyContentWithoutShadowOrBorder)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QColor panel = QColor::fromRgb(Theme::resolve(Theme::panel(), dark).rgb());
        for (const QColor under : {QColor(Qt::white), QColor(Qt::black), QColor(Qt::red)}) {
            SCOPED_TRACE(under.name().toStdString());
            const PanelShot shot = shoot(dark, GlassStyle::regular, under);
            const QPoint centre = shot.shape.center();
            EXPECT_LE(test::distance(test::pixel(shot.image, centre.x(), centre.y()), panel), 1);
            EXPECT_LE(test::distance(test::pixel(shot.image, centre.x(), shot.shape.top()), panel), 1);
            for (const int offset : {1, 3, 6})
                EXPECT_EQ(test::pixel(shot.image, centre.x(), shot.shape.bottom() + offset), shot.background) << offset;
        }
    }
}

TEST(GlassPanel, RedrawsWhenTheWindowChangesItsStyle)
{
    // In 8 bits per channel, as grabbed.
    const QColor background = QColor::fromRgb(Theme::resolve(Theme::canvas(), true).rgb());
    Host host(background, {200, 110});
    Appearance::set(&host, true);
    auto* content = new QWidget;
    content->setFixedSize(120, 40);
    GlassPanel* panel = glassPanel(content, 10);
    panel->setParent(&host);
    panel->adjustSize();
    host.show();
    const QPoint below = panel->shapeRect().toRect().center() + QPoint(0, 23);
    EXPECT_EQ(test::pixel(test::grabImage(&host), below.x(), below.y()), background);
    setGlassStyle(&host, GlassStyle::solid);
    EXPECT_TRUE(panel->drawsSolid());
    EXPECT_NE(test::pixel(test::grabImage(&host), below.x(), below.y()), background);
}

} // namespace

} // namespace glass_panel_tests
