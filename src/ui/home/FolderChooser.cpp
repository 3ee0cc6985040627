// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/home/FolderChooser.h"

#include "services/localization/UIText.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace wexly {

namespace {

// Asks for a folder path with Qt's file dialogs and returns it without making anything on disk.
// Each public method sets up its own dialog, one for a name that may not exist yet and one for
// existing directories, then hands it over to be run. The run blocks until the answer, and a
// cancelled or empty selection comes back as nullopt.
std::optional<QString> selected(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

} // namespace

FolderChooser::~FolderChooser() = default;

std::optional<QString> DialogFolderChooser::newProjectFolder(QWidget* parent)
{
    // Qt's own dialog, so that every text below shows whatever the desktop's dialogs offer.
    QFileDialog dialog(parent, UIText::l(QStringLiteral("新しいプロジェクト")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Save mode together with AnyFile accepts a typed name that does not exist yet.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::FileName, UIText::l(QStringLiteral("名前：")));
    dialog.setLabelText(QFileDialog::Accept, UIText::l(QStringLiteral("作成")));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The location can be empty or name a folder that is not there; the dialog then keeps its
    // default directory.
    if (!documents.isEmpty() && QDir(documents).exists())
        dialog.setDirectory(documents);
    dialog.selectFile(UIText::l(QStringLiteral("新しいプロジェクト")));
    // If the layout is not a grid, the dialog simply goes without the message.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* message = new QLabel(UIText::l(QStringLiteral("プロジェクトの名前と場所を決めてください。この名前のフォルダが作られます")));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        // Goes into a new row below the last, across all columns. The layout gives the label to
        // the dialog, which deletes it.
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    return selected(dialog);
}

std::optional<QString> DialogFolderChooser::existingFolder(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    // Takes effect only in Directory mode.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, UIText::l(QStringLiteral("開く")));
    return selected(dialog);
}

} // namespace wexly
