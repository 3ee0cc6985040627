// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/home/FolderChooser.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace folder_chooser_tests {

using namespace wexly;

namespace {

// Runs `look` on the dialog once it is up, then answers it with `accept`.
void whenUp(const std::function<void(QFileDialog&)>& look, bool accept)
{
    // Queued, because newProjectFolder and existingFolder return only once their panel is
    // answered: the lambda has to run from the panel's own event loop. So whenUp is called before
    // the chooser; a direct call here would find no modal dialog yet.
    QMetaObject::invokeMethod(
        qApp,
        [look, accept] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The look comes before the answer, so a folder or file name it sets is what the
            // accept then returns. An ASSERT that fails inside look leaves only look, and the
            // dialog is still answered, so the chooser's call does not hang.
            look(*dialog);
            if (accept)
                static_cast<QDialog*>(dialog)->accept(); // the file dialog's own checks run too
            else
                dialog->reject();
        },
        Qt::QueuedConnection);
}

QStringList labelTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

TEST(DialogFolderChooser, TheNewProjectPanelSpeaksTheHomeWindowsTexts)
{
    DialogFolderChooser chooser;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    whenUp(
        [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新しいプロジェクト"));
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dialog.labelText(QFileDialog::FileName), QStringLiteral("名前："));
            EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("作成"));
            EXPECT_TRUE(labelTexts(dialog).contains(
                QStringLiteral("プロジェクトの名前と場所を決めてください。この名前のフォルダが作られます")));
            // Qt's own widget dialog gives its name field this object name, so the lookup also
            // needs the panel to be Qt's dialog and not the platform's native one.
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), QStringLiteral("新しいプロジェクト"));
            // Moves the panel into the temporary folder before naming the file, so the result is
            // dir/app wherever the panel started.
            dialog.setDirectory(dir.path());
            dialog.selectFile(QStringLiteral("app"));
        },
        true);
    EXPECT_EQ(chooser.newProjectFolder(nullptr), dir.path() + QStringLiteral("/app"));

    // A rejected panel gives no path at all, not an empty one.
    whenUp([](QFileDialog&) {}, false);
    EXPECT_EQ(chooser.newProjectFolder(nullptr), std::nullopt);
}

TEST(DialogFolderChooser, TheOpenPanelTakesOneFolder)
{
    DialogFolderChooser chooser;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    whenUp(
        [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
            EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("開く"));
            // No folder is selected inside it: accepting then returns the folder the panel stands
            // in.
            dialog.setDirectory(dir.path());
        },
        true);
    EXPECT_EQ(chooser.existingFolder(nullptr), dir.path());

    whenUp([](QFileDialog&) {}, false);
    EXPECT_EQ(chooser.existingFolder(nullptr), std::nullopt);
}

} // namespace folder_chooser_tests
