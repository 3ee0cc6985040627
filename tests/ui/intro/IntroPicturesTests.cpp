// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the intro in both appearances, against golden files: the still frame of each of
// the four scenes, and the sheet on its first and last slide.
#include "ui/PictureGoldens.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/intro/PlanWelcomeArt.h"
#include "ui/intro/PlanWelcomeSheet.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace intro_pictures_tests {

using namespace wexly;

namespace {

const char* appearance(bool dark) { return dark ? "dark" : "light"; }

} // namespace

TEST(IntroPictures, TheStillFrameOfEachScene)
{
    const QList<std::pair<const char*, PlanWelcomeArt>> arts{
        {"workspace", PlanWelcomeArt::workspace()},
        {"cursors", PlanWelcomeArt::cursors(true)},
        {"comment-and-catch-up", PlanWelcomeArt::commentAndCatchUp()},
        {"ensemble", PlanWelcomeArt::ensemble()},
    };
    for (bool dark : {false, true}) {
        for (const auto& [name, art] : arts) {
            QImage image(600, int(art.height()), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            art.draw(painter, art.duration(), dark);
            painter.end();
            test::comparePictureGolden(image, "intro",
                                       QStringLiteral("%1-%2").arg(QString::fromUtf8(name), QString::fromUtf8(appearance(dark))),
                                       0.004);
        }
    }
}

TEST(IntroPictures, TheSheetOnItsFirstAndLastSlide)
{
    for (bool dark : {false, true}) {
        for (int page : {0, 3}) {
            test::ClockScope time;
            PlanWelcomeSheet sheet(IntroSlides::slides(), page, true);
            Appearance::set(&sheet, dark);
            sheet.show();
            test::comparePictureGolden(test::grabImage(&sheet), "intro",
                                       QStringLiteral("sheet-%1-%2").arg(page + 1).arg(QString::fromUtf8(appearance(dark))),
                                       0.004);
        }
    }
}

} // namespace intro_pictures_tests
