// SPDX-License-Identifier: GPL-3.0-or-later
// The application's style hands out the extension buttons' arrows late: the icon must still
// draw what the platform style draws, and a menu bar made under it must show it.

#include "app/AppStyle.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace app_style_tests {

using namespace wexly;

namespace {

QImage drawn(const QIcon& icon, QIcon::Mode mode)
{
    QImage image(QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect(), Qt::AlignCenter, mode);
    return image;
}

TEST(AppStyleTest, ExtensionArrowsDrawAsThePlatformStyleDraws)
{
    const QString name = QStyleFactory::keys().value(0);
    ASSERT_FALSE(name.isEmpty());
    AppStyle style(QStyleFactory::create(name));
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(name));
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon late = style.standardIcon(which);
        const QIcon real = platform->standardIcon(which);
        ASSERT_FALSE(real.isNull());
        EXPECT_FALSE(late.isNull());
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            EXPECT_EQ(drawn(late, mode), drawn(real, mode)) << int(which) << ' ' << int(mode);
            EXPECT_EQ(late.pixmap(16, mode).toImage(), real.pixmap(16, mode).toImage()) << int(which);
        }
        // A copy holds the same picture, also once the first has been drawn.
        const QIcon copy = late;
        EXPECT_EQ(drawn(copy, QIcon::Normal), drawn(real, QIcon::Normal));
    }
    // Other icons come from the platform style as they are.
    EXPECT_EQ(style.standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage(),
              platform->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
}

TEST(AppStyleTest, AMenuBarMadeUnderItShowsTheArrowOnItsExtensionButton)
{
    const QString name = QApplication::style()->name();
    QApplication::setStyle(new AppStyle(QStyleFactory::create(name)));
    QIcon shown;
    {
        QMenuBar bar;
        auto* button = bar.findChild<QToolButton*>();
        ASSERT_NE(button, nullptr);
        shown = button->icon();
    }
    QApplication::setStyle(QStyleFactory::create(name));
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(name));
    EXPECT_EQ(drawn(shown, QIcon::Normal), drawn(platform->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), QIcon::Normal));
}

} // namespace

} // namespace app_style_tests
