// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/DebugSnapshot.h"
#include "app/harness/WidgetHarnessHost.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QWidget>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace widget_harness_host_tests {

using namespace wexly;

namespace {

// Turns each window into "title:true" or "title:false", so that one comparison covers title,
// visibility and order. Duplicate titles stay as separate entries.
QStringList titles(const QList<HarnessWindow>& windows)
{
    QStringList out;
    for (const HarnessWindow& window : windows)
        out.append(window.title + (window.visible ? ":true" : ":false"));
    return out;
}

} // namespace

TEST(WidgetHarnessHost, WindowsInCreationOrderHiddenOnesIncluded)
{
    WidgetHarnessHost host;
    // Shown in the reverse of their creation: the order stays that of their first polish.
    auto home = std::make_unique<QWidget>();
    home->setWindowTitle("Wexly");
    // Polishing takes place without showing the window, which gives home its place ahead of
    // project even though it is shown later.
    home->ensurePolished();
    auto project = std::make_unique<QWidget>();
    project->setWindowTitle("demo");
    project->ensurePolished();
    project->show();
    home->show();
    home->hide();
    QMenu popup; // menus are no windows
    // The popup is polished like the windows, so it is its being a menu that keeps it out of the
    // list, not a missed polish.
    popup.ensurePolished();

    const QStringList seen = titles(host.windows());
    // indexOf gives -1 for a missing entry, which is less than any position, so the two counts
    // below are needed to prove that both windows are listed.
    EXPECT_LT(seen.indexOf("Wexly:false"), seen.indexOf("demo:true"));
    EXPECT_EQ(seen.filter("Wexly").size(), 1);
    EXPECT_EQ(host.windows().size(), 2);

    // Pruning through the host closes the other titled windows for real.
    auto second = std::make_unique<QWidget>();
    second->setWindowTitle("demo");
    second->show();
    // Both windows are titled "demo", yet only the earlier one stays open: a matching title does
    // not protect a later duplicate.
    DebugSnapshot::pruneWindows(host, "demo");
    EXPECT_TRUE(project->isVisible());
    EXPECT_FALSE(second->isVisible());

    project.reset();
    // Destroying a window removes it from the list, while the closed one is still owned by its
    // pointer and stays listed as hidden.
    EXPECT_EQ(titles(host.windows()), (QStringList{"Wexly:false", "demo:false"}));
}

// In menu titles a single & marks the shortcut letter and is dropped, while && stands for a real
// ampersand. Ctrl is printed as ⌘, a separator as a dash, and a menu without entries still gets
// its line.
TEST(WidgetHarnessHost, FramesAndMenuTables)
{
    WidgetHarnessHost host;
    QMainWindow window;
    window.setWindowTitle("demo");
    QMenu* file = window.menuBar()->addMenu("&File");
    file->addAction("&New", QKeySequence(Qt::CTRL | Qt::Key_N));
    file->addSeparator();
    QAction* close = file->addAction("Save && Close", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    close->setEnabled(false);
    window.menuBar()->addMenu("Empty");
    window.show();

    const QList<HarnessMenu> menus = host.mainMenu();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(DebugSnapshot::menuLines(menus),
              (QStringList{"[menu] File: New(⌘n) — Save & Close(⌘⇧w)\n", "[menu] Empty: \n"}));
    // The separator takes up index 1, so the second action is at index 2. Its disabled state does
    // not show in the text line and is checked here.
    EXPECT_FALSE(menus[0].items[2].enabled);

    quintptr id = 0;
    for (const HarnessWindow& w : host.windows()) {
        if (w.title == "demo")
            id = w.id;
    }
    // Zero stands for "not found", so the calls below run only with a real window id.
    ASSERT_NE(id, 0u);
    host.setWindowFrame(id, QRect(100, 50, 900, 600));
    // The window frame is measured with its decorations, whereas the content size checked next is
    // that of the widget alone.
    EXPECT_EQ(window.frameGeometry(), QRect(100, 50, 900, 600));
    host.setContentSize(id, QSize(880, 400));
    EXPECT_EQ(window.size(), QSize(880, 400));
}

} // namespace widget_harness_host_tests
