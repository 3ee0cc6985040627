// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"

#include <gtest/gtest.h>

#include <QtGui/QEnterEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace button_style_tests {

using namespace wexly;
using wexly::test::Host;

namespace {

// Grabs a styled button as an image and compares single pixels with colours worked out by hand,
// then checks the hover fade and the clickable area on live buttons. The style tests get their
// picture from shoot, which sets up a window, sends the events for one state, runs the test clock
// past the animations and returns the image with the shape and background needed to read it.
// Expected colours are built by laying translucent theme colours over that background in painting
// order. Hover and leave are sent as events straight to the widget, so the real cursor plays no
// part.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

void hoverOver(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    // The event carries the same point three times, in the widget's, the window's and the screen's
    // coordinates, so each has to be mapped separately.
    QEnterEvent enter(centre, widget->mapTo(widget->window(), centre), widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &enter);
}

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

enum class State { idle, hovered, pressed };

// The shape is in the window's coordinates, not the button's, so that it can be used directly to
// pick pixels from the image.
struct ButtonShot {
    QImage image;
    QRect shape;
    QColor background;
};

// A 64 × 24 button with a short label on a canvas-coloured window, in a state, grabbed once
// every animation has finished.
ButtonShot shoot(std::shared_ptr<const ButtonStyle> style, bool dark, State state)
{
    // Declared before the window so that it outlives the window and the button in it.
    test::ClockScope time;
    // In 8 bits per channel, as grabbed.
    const QColor background = QColor::fromRgb(Theme::resolve(Theme::canvas(), dark).rgb());
    Host host(background, {140, 80});
    Appearance::set(&host, dark);
    auto* button = new Button(&host);
    button->setButtonStyle(std::move(style));
    button->setText(QStringLiteral("OK"));
    button->setLabelFont(Theme::font(11));
    button->setShapeSize(QSizeF(64, 24));
    button->adjustSize();
    button->move(30, 20);
    host.show();
    // A pressed button is hovered first, as under a real pointer, so the pressed state goes
    // through both steps.
    if (state != State::idle)
        hoverOver(button);
    // No release follows, so the button is still held down when the image is grabbed.
    if (state == State::pressed)
        QTest::mousePress(button, Qt::LeftButton, {}, button->shapeRect().center().toPoint());
    time.clock.advance(500);
    // Hover must be exactly 0 or 1 here; a value between means the fade was still running and the
    // picture would show a mixed colour.
    EXPECT_FALSE(button->look().hover != 0 && button->look().hover != 1);
    return {test::grabImage(&host), button->shapeRect().translated(button->pos()).toRect(), background};
}

TEST(RaisedButtonStyle, HoverLiftsAndPressPushesDown)
{
    const auto style = std::make_shared<RaisedButtonStyle>();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QColor ink = Theme::resolve(Theme::ink(), dark);
        // The ink opacity is laid over the raised fill: 0 leaves that fill as it is, 0.08 mixes in
        // 8 % ink.
        const struct {
            State state;
            double inkOpacity;
            ThemeColor border;
            bool shadow;
        } cases[] = {
            {State::idle, 0, Theme::line(), false},
            {State::hovered, 0.035, Theme::pillLine(), true},
            {State::pressed, 0.08, Theme::pillLine(), false},
        };
        for (const auto& c : cases) {
            // Traced as a number: 0 idle, 1 hovered, 2 pressed.
            SCOPED_TRACE(int(c.state));
            const ButtonShot shot = shoot(style, dark, c.state);
            ASSERT_EQ(shot.shape.size(), QSize(64, 24));
            const QColor raised = test::over(Theme::resolve(Theme::raised(), dark), shot.background);
            const QColor fill = test::over(withAlpha(ink, c.inkOpacity), raised);
            // Left of the label, inside the shape.
            EXPECT_LE(test::distance(test::pixel(shot.image, shot.shape.left() + 4, shot.shape.center().y()), fill), 1);
            // The border is translucent too, so it is expected over the finished fill rather than
            // over the window.
            const QColor border = test::over(Theme::resolve(c.border, dark), fill);
            EXPECT_LE(test::distance(test::pixel(shot.image, shot.shape.center().x(), shot.shape.top()), border), 1);
            // The dark raised fill is nearly clear, so its shadow is too faint to see.
            const QColor below = test::pixel(shot.image, shot.shape.center().x(), shot.shape.bottom() + 2);
            // The margin asks for a real darkening: with a background lightness of 250 the pixel
            // must be 247 or less.
            if (c.shadow && !dark)
                EXPECT_LT(below.lightness(), shot.background.lightness() - 2);
            else
                EXPECT_LE(test::distance(below, shot.background), 1);
        }
    }
}

TEST(HoverButtonStyle, InkHighlightWhileHoveredAndPressed)
{
    const auto style = std::make_shared<HoverButtonStyle>();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QColor ink = Theme::resolve(Theme::ink(), dark);
        // Only the first pair is spelled out; it gives the list its element type, and the braces
        // after it convert to that.
        for (const auto& [state, opacity] : {std::pair{State::idle, 0.0}, {State::hovered, 0.06}, {State::pressed, 0.1}}) {
            const ButtonShot shot = shoot(style, dark, state);
            const QColor expected = test::over(withAlpha(ink, opacity), shot.background);
            EXPECT_LE(test::distance(test::pixel(shot.image, shot.shape.left() + 4, shot.shape.center().y()), expected), 1)
                << int(state);
            // Compared without tolerance, which works because shoot already rounded the background
            // to 8 bits per channel.
            EXPECT_EQ(test::pixel(shot.image, shot.shape.center().x(), shot.shape.bottom() + 2), shot.background);
        }
    }
}

TEST(Button, HoverFadesOnTheSharedClock)
{
    test::ClockScope time;
    Host host(Qt::white);
    auto* button = new Button(&host);
    button->setButtonStyle(std::make_shared<RaisedButtonStyle>());
    button->setText(QStringLiteral("OK"));
    host.show();

    hoverOver(button);
    // The event alone moves nothing; the fade advances only with the clock.
    EXPECT_EQ(button->look().hover, 0);
    time.clock.advance(50);
    const double halfway = button->look().hover;
    // Loose bounds leave the curve of the fade open, while 100 in all must complete it.
    EXPECT_GT(halfway, 0.3);
    EXPECT_LT(halfway, 1);
    time.clock.advance(50);
    EXPECT_EQ(button->look().hover, 1);

    // Leaving mid-way turns back from where the fade stands.
    leave(button);
    time.clock.advance(20);
    EXPECT_GT(button->look().hover, 0);
    EXPECT_LT(button->look().hover, 1);
    time.clock.advance(100);
    EXPECT_EQ(button->look().hover, 0);
}

TEST(Button, TheShapeIsTheHitAreaAndTheShadowRoomIsNot)
{
    Host host(Qt::white);
    auto* button = new Button(&host);
    button->setButtonStyle(std::make_shared<RaisedButtonStyle>());
    button->setShapeSize(QSizeF(60, 22));
    button->adjustSize();
    host.show();
    int clicks = 0;
    QObject::connect(button, &Button::clicked, [&clicks] { ++clicks; });
    const QRectF shape = button->shapeRect();
    QTest::mouseClick(button, Qt::LeftButton, {}, shape.topLeft().toPoint() + QPoint(1, 1));
    EXPECT_EQ(clicks, 1);
    // Three below the shape's bottom edge, so the count has to stay at 1.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(int(shape.center().x()), int(shape.bottom()) + 3));
    EXPECT_EQ(clicks, 1);
}

} // namespace

} // namespace button_style_tests
