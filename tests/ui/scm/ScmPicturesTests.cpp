// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the source-control views' painted lists in both appearances, against golden
// files: the page's change list in each list style, a hunk in one column and side by side,
// and a conflict block with a base.
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"
#include "ui/PictureGoldens.h"
#include "ui/UiTestSupport.h"
#include "services/localization/UIText.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/scm/ChangeListView.h"
#include "ui/scm/ConflictView.h"
#include "ui/scm/GitDiffView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace scm_pictures_tests {

using namespace wexly;

namespace {

// The pictures of both tests go through here, so they share one group name and one limit for the
// comparison.
void compareGolden(const QImage& image, const QString& name)
{
    test::comparePictureGolden(image, "scm", name, 0.01);
}

// Builds the golden's name from the subject and the appearance: "list-checkboxes" with dark set
// gives "list-checkboxes-dark".
QString pictureName(const char* what, bool dark) { return QString::fromLatin1(what) + QString::fromLatin1(dark ? "-dark" : "-light"); }

// Showing the widget and handling its events first lets it settle its layout before the picture is
// taken. Callers may pass the list inside a view, and the picture then leaves out the bars around
// it.
QImage grabbed(QWidget& widget)
{
    widget.show();
    QCoreApplication::processEvents();
    return test::grabImage(&widget);
}

} // namespace

TEST(ScmPictures, TheChangeListInEachListStyle)
{
    // The texts are part of the picture, so the language must be fixed before a row is built or
    // drawn.
    UIText::setLanguage(QStringLiteral("ja"));
    using Row = ChangeListView::Row;
    const auto change = [](const char* path, GitRepository::Change::Kind kind) {
        return GitRepository::Change{QString::fromUtf8(path), std::nullopt, kind, QByteArray(path)};
    };
    // Four pictures come out of the two loops: both appearances in both list styles. Each round
    // builds a new list, so nothing is carried over from the one before.
    for (const bool dark : {false, true}) {
        for (const bool boxes : {true, false}) {
            ChangeListView list;
            Appearance::set(&list, dark);
            list.resize(300, 200);
            ChangeListView::Rows rows;
            Row header;
            header.kind = Row::Kind::section;
            // The titles are fixed text, not a count of the rows that follow. Both styles draw the
            // same three files.
            header.title = boxes ? QStringLiteral("変更  3") : QStringLiteral("ステージ済み  1");
            if (boxes)
                header.inclusion = ChangeListView::Inclusion::partly;
            rows.append(header);
            // The three files pair three kinds of change with the three states of a checkbox, so
            // one picture covers them all. The states are used in the checkbox style alone, and in
            // the other the rows keep the default.
            const struct {
                const char* path;
                GitRepository::Change::Kind kind;
                ChangeListView::Inclusion inclusion;
            } files[] = {{"src/main.cpp", GitRepository::Change::Kind::modified, ChangeListView::Inclusion::included},
                         {"notes/new.md", GitRepository::Change::Kind::untracked, ChangeListView::Inclusion::excluded},
                         {"old.txt", GitRepository::Change::Kind::deleted, ChangeListView::Inclusion::partly}};
            for (const auto& file : files) {
                Row row;
                row.change = change(file.path, file.kind);
                if (boxes)
                    row.inclusion = file.inclusion;
                rows.append(row);
            }
            Row history;
            history.kind = Row::Kind::section;
            history.title = QStringLiteral("履歴");
            rows.append(history);
            Row commit;
            commit.kind = Row::Kind::commit;
            commit.title = QStringLiteral("Fix the parser");
            // The age is given as plain text. Worked out from a real commit time it would change
            // from run to run, and the picture would no longer match its golden.
            commit.detail = QStringLiteral("Tester · 今");
            commit.trailing = QStringLiteral("1a2b3c4");
            rows.append(commit);
            list.setRows(rows);
            compareGolden(grabbed(list), pictureName(boxes ? "list-checkboxes" : "list-staged-sections", dark));
        }
    }
}

// Adds nothing to the project fixture. It gives this test a project model and a folder under a
// suite name of its own.
class ScmViewPictures : public project_test::ProjectFixture {};

TEST_F(ScmViewPictures, AHunkInOneColumnAndSideBySideAndAConflictBlockWithABase)
{
    UIText::setLanguage(QStringLiteral("ja"));
    ProjectModel& model = make();
    // Two removed lines against one added line leave an empty side when drawn in two columns. The
    // tab in the first removed line puts the indentation into the picture as well.
    const std::optional<GitPatch> patch = GitPatch::parse(QStringLiteral(
        "--- a/f.c\n+++ b/f.c\n@@ -10,4 +10,3 @@ int main(void)\n context();\n-\tremoved(1);\n-removed(2);\n+added(1);\n context();\n"));
    ASSERT_TRUE(patch);
    {
        // The braces around the file matter: the file object closes at their end, which writes out
        // its buffer before a view reads the conflict.
        QFile file(root + QStringLiteral("/c.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The part between the bars and the equals signs is the common base. Ours has two lines,
        // base and theirs one each.
        file.write("a\n<<<<<<< HEAD\nours();\n\tmore();\n||||||| base\nold();\n=======\ntheirs();\n>>>>>>> feature/x\nb\n");
    }
    for (const bool dark : {false, true}) {
        // 900 and 500 lie on either side of the 620 limit for two columns, so the same patch is
        // drawn once side by side and once in one column.
        for (const int width : {900, 500}) {
            GitDiffView view(model, QStringLiteral("f.c"));
            Appearance::set(&view, dark);
            view.resize(width, 260);
            view.setPatches(std::nullopt, patch, false);
            // The 620 here repeats the view's own limit. If that limit moves between the two
            // widths' values, the golden names still fit, but a limit outside them would compare a
            // picture under the wrong name.
            compareGolden(grabbed(*view.list()), pictureName(width >= 620 ? "hunk-side-by-side" : "hunk-unified", dark));
        }
        // The bars' labels follow the appearance set after the views were made.
        GitDiffView shown(model, QStringLiteral("f.c"));
        Appearance::set(&shown, dark);
        // The goldens hold the lists alone, so the colours of the view around them are read from
        // the palettes.
        EXPECT_EQ(shown.findChild<QWidget*>(QStringLiteral("diff.name"))->palette().color(QPalette::WindowText),
                  Theme::resolve(Theme::text(), dark));
        EXPECT_EQ(shown.palette().color(QPalette::Window), Theme::resolve(Theme::editorBackground(), dark));
        ConflictView conflicts(model, QStringLiteral("c.txt"));
        Appearance::set(&conflicts, dark);
        conflicts.resize(700, 240);
        // The conflict is read while the view is being built: the block is there without waiting
        // or handling events.
        ASSERT_EQ(conflicts.blocks().size(), 1);
        compareGolden(grabbed(*conflicts.list()), pictureName("conflict-block-with-base", dark));
    }
}

} // namespace scm_pictures_tests
