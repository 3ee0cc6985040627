// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's tab strip as it is on screen after it scrolled, against a fresh paint of it
// and a golden file: eighteen tabs, the last one opened and active.
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModelSupport.h"
#include "services/platform/FakeClock.h"
#include "ui/PictureGoldens.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/platform/ReduceMotion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QScreen>

#include <gtest/gtest.h>

namespace wexly::EditorTabStripPictureTests {

class EditorTabStripPicture : public project_test::ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ReduceMotion::setOverride(false);
    }
    void TearDown() override
    {
        ReduceMotion::setOverride(std::nullopt);
        ProjectFixture::TearDown();
    }
};

// The strip scrolls to the new last tab through many small repaints; what the window holds
// then is what a fresh paint draws, and the trailing fade shows the window behind it.
TEST_F(EditorTabStripPicture, EighteenTabsTheLastActiveAfterTheScrollAsAFreshPaint)
{
    project_test::ProjectHandle& handle = make();
    EditorTabs& tabs = handle.tabs();
    const auto file = [this](int i) {
        const QString name = QStringLiteral("note%1.txt").arg(i);
        QFile out(QDir(root).filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x\n");
        return name;
    };
    for (int i = 1; i < 18; ++i)
        tabs.openFile(file(i));
    tabs.setActiveTabPath(QStringLiteral("note1.txt"));
    const EditorTabContext context{tabs, handle.layout(), handle.references(), handle.boards(),
                                   [](const QString&) { return std::optional<GitFileState>(); }};
    FakeClock clock;
    SharedClockScope scope(clock);
    const QColor background(250, 250, 250);
    test::Host window(background, QSize(420, 40));
    EditorTabStrip strip(context, &window);
    strip.setGeometry(0, 0, 420, 40);
    window.show();
    QCoreApplication::processEvents();

    tabs.openFile(file(18));
    for (int step = 0; step < 12; ++step) {
        clock.advance(20);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    ASSERT_GT(strip.scrollValue(), 0);
    ASSERT_EQ(strip.scrollValue(), strip.scrollTarget());

    // What the window's buffer holds, not a new rendering.
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage fresh = test::grabImage(&window);
    ASSERT_EQ(shown.size(), fresh.size());
    EXPECT_LE(test::differingShare(shown, fresh), 0.001);
    // The strip draws no ground of its own: the last column, fully faded, is the window's.
    for (const int y : {2, 20, 37})
        EXPECT_LE(test::distance(test::pixel(shown, shown.width() - 1, y), background), 8) << y;
    test::comparePictureGolden(shown, "editor", QStringLiteral("tab-strip-18-tabs"), 0.01);
}

} // namespace wexly::EditorTabStripPictureTests
