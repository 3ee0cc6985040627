// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/IconButtonStyle.h"
#include "ui/design/Theme.h"

#include <gtest/gtest.h>

#include <QtGui/QEnterEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace icon_button_style_tests {

using namespace wexly;
using wexly::test::Host;

namespace {

// The pixel of an area farthest from the background: where the label covers it whole.
QColor strongest(const QImage& image, const QRect& area, const QColor& background)
{
    QColor out = background;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QColor seen = test::pixel(image, x, y); test::distance(seen, background) > test::distance(out, background))
                out = seen;
    return out;
}

} // namespace

TEST(IconButtonStyle, TheLabelDarkensAndTheFillShowsWhileHovered)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        test::ClockScope time;
        const QColor background = QColor::fromRgb(Theme::resolve(Theme::canvas(), dark).rgb());
        Host host(background, {120, 120});
        Appearance::set(&host, dark);
        Button* button = IconButtonStyle::make(QString(), 10, &host);
        // A large solid glyph, so that some of its pixels are wholly the label's colour.
        button->setText(QStringLiteral("■"));
        QFont font = Theme::font(40);
        button->setLabelFont(font);
        button->setShapeSize(QSizeF(80, 80));
        button->adjustSize();
        button->move(20, 20);
        host.show();
        const QRect shape = button->shapeRect().translated(button->pos()).toRect();
        const QColor ink = Theme::resolve(Theme::ink(), dark);
        const auto fill = [&](double opacity) {
            QColor c = ink;
            c.setAlphaF(float(c.alphaF() * opacity));
            return test::over(c, background);
        };
        const QRect corner(shape.left() + 2, shape.top() + 8, 3, 3);
        const QRect middle(shape.center().x() - 6, shape.center().y() - 6, 12, 12);
        const auto label = [&](const ThemeColor& color, double opacity) {
            return test::over(Theme::resolve(color, dark), fill(opacity));
        };
        const auto strongestHere = [&](const QImage& image, const QRect& area) { return strongest(image, area, background); };

        QImage idle = test::grabImage(&host);
        EXPECT_LE(test::distance(strongestHere(idle, corner), background), 1);
        EXPECT_LE(test::distance(strongestHere(idle, middle), label(Theme::text2(), 0)), 2);

        const QPointF centre = QRectF(button->rect()).center();
        QEnterEvent enter(centre, button->mapTo(&host, centre), button->mapToGlobal(centre));
        QApplication::sendEvent(button, &enter);
        time.clock.advance(500);
        ASSERT_TRUE(button->isHovered());
        QImage hovered = test::grabImage(&host);
        EXPECT_LE(test::distance(strongestHere(hovered, corner), fill(0.07)), 1);
        EXPECT_LE(test::distance(strongestHere(hovered, middle), label(Theme::text(), 0.07)), 2);
        EXPECT_GT(test::distance(strongestHere(hovered, middle), strongestHere(idle, middle)), 10);

        QTest::mousePress(button, Qt::LeftButton, {}, button->shapeRect().center().toPoint());
        time.clock.advance(500);
        QImage pressed = test::grabImage(&host);
        EXPECT_LE(test::distance(strongestHere(pressed, corner), fill(0.12)), 1);
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->shapeRect().center().toPoint());
    }
}

} // namespace icon_button_style_tests
