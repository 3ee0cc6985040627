// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "ui/editor/Breadcrumb.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace breadcrumb_tests {

using namespace wexly;
using namespace wexly::project_test;

// Checks that a path bar too narrow for its path shortens only what it draws, while the full
// segment names are kept. The fixture supplies the project whose file tree and layout the bar
// needs.
class BreadcrumbTest : public ProjectFixture {};

TEST_F(BreadcrumbTest, ANameWithoutRoomIsCutInTheMiddleWithAnEllipsis)
{
    ProjectHandle& handle = make();
    Breadcrumb crumb(handle.fileTree(), handle.layout(), root);
    const QString longName = QStringLiteral("a-really-long-file-name-that-never-fits-beside-its-folders.ts");
    crumb.setPath(QStringLiteral("src/app/") + longName);
    crumb.resize(1200, 26);
    crumb.show();
    // Lets the pending resize and paint run first, because drawnSegments() reports the result of
    // drawing. The same holds after the second resize.
    QApplication::processEvents();
    EXPECT_EQ(crumb.drawnSegments(), (QStringList{"src", "app", longName})) << "room for everything";

    crumb.resize(200, 26);
    QApplication::processEvents();
    const QStringList drawn = crumb.drawnSegments();
    // All three segments must remain, and last() below needs a list that is not empty.
    ASSERT_EQ(drawn.size(), 3);
    EXPECT_TRUE(drawn.last().contains(u'…')) << drawn.last().toStdString();
    EXPECT_TRUE(drawn.last().startsWith(u'a') && drawn.last().endsWith(QStringLiteral(".ts")));
    EXPECT_EQ(crumb.shownSegments().last(), longName) << "the whole name is kept";
}

} // namespace breadcrumb_tests
