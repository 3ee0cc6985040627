// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/NavigatorDialogs.h"

#include "services/localization/UIText.h"
#include "ui/navigator/NavRow.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace wexly::NavigatorDialogs {

// Words the navigator's two questions, a name conflict and a move to the trash, and shows each in
// a message box. The pending value in FileTreeModel drives both: an ask function reads it, builds
// the box and returns, and the box's finished signal later hands the answer back to the model. A
// second connection closes the box when the pending value is cleared by other means. The owner
// therefore has to set the pending value before asking.
QString conflictTitle() { return UIText::l(QStringLiteral("同じ名前の項目がすでにあります")); }

QString conflictMessage(const FileTreeModel::IncomingFiles& incoming)
{
    // Any count other than one takes the second wording, an empty list included, which would read
    // as 0.
    if (incoming.conflicts.size() == 1)
        return UIText::l(QStringLiteral("「%@」はこの場所にすでにあります。置き換えると、今の物はゴミ箱に入ります。"),
                         {shownName(incoming.conflicts.first())});
    return UIText::l(QStringLiteral("%lld 件はこの場所にすでにあります。置き換えると、今の物はゴミ箱に入ります。"),
                     {int(incoming.conflicts.size())});
}

QString trashTitle() { return UIText::l(QStringLiteral("ゴミ箱に入れますか？")); }

QString trashMessage(const QString& path)
{
    // Only the last part of the path is named: "/home/notes.txt" gives "notes.txt". A path ending
    // in a slash would give an empty name.
    return UIText::l(QStringLiteral("「%@」をゴミ箱に入れます。ファイルマネージャのゴミ箱から戻せます。"),
                     {shownName(QFileInfo(path).fileName())});
}

void askConflict(FileTreeModel& tree, QWidget* parent)
{
    if (!tree.pendingIncoming())
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, conflictTitle(), conflictMessage(*tree.pendingIncoming()),
                                QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("navigator.conflictDialog"));
    // A file name may look like markup; as plain text, "<b>x</b>" is shown letter for letter.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* both = box->addButton(UIText::l(QStringLiteral("両方とも残す")), QMessageBox::AcceptRole);
    QPushButton* replace = box->addButton(UIText::l(QStringLiteral("置き換える")), QMessageBox::DestructiveRole);
    QPushButton* stop = box->addButton(UIText::l(QStringLiteral("中止")), QMessageBox::RejectRole);
    both->setObjectName(QStringLiteral("navigator.conflict.keepBoth"));
    replace->setObjectName(QStringLiteral("navigator.conflict.replace"));
    stop->setObjectName(QStringLiteral("navigator.conflict.cancel"));
    box->setEscapeButton(stop);
    // The box belongs to parent and can outlive the model, so the handlers hold a pointer that
    // turns null with it.
    const QPointer<FileTreeModel> guard(&tree);
    QObject::connect(box, &QMessageBox::finished, box, [guard, box, both, replace] {
        if (!guard)
            return;
        // For buttons added with their own text the result code does not tell the choice, so the
        // pressed button is compared.
        QAbstractButton* pressed = box->clickedButton();
        if (pressed == both)
            guard->resolveIncoming(FileTreeModel::ConflictChoice::keepBoth);
        else if (pressed == replace)
            guard->resolveIncoming(FileTreeModel::ConflictChoice::replace);
        else
            guard->resolveIncoming(std::nullopt);
    });
    // Answered elsewhere: the question goes.
    QObject::connect(&tree, &FileTreeModel::pendingIncomingChanged, box, [guard, box] {
        // Closing a box that is still open from here also runs the finished handler, which then
        // takes its last branch.
        if (guard && !guard->pendingIncoming())
            box->close();
    });
    // Returns at once; the answer arrives through finished.
    box->open();
}

void askTrash(FileTreeModel& tree, QWidget* parent)
{
    if (!tree.pendingTrash())
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, trashTitle(), trashMessage(*tree.pendingTrash()),
                                QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("navigator.trashDialog"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* trash = box->addButton(UIText::l(QStringLiteral("ゴミ箱に入れる")), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(UIText::l(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    trash->setObjectName(QStringLiteral("navigator.trash.confirm"));
    cancel->setObjectName(QStringLiteral("navigator.trash.cancel"));
    box->setEscapeButton(cancel);
    // Enter on the freshly opened box cancels, so trashing takes a deliberate choice.
    box->setDefaultButton(cancel);
    const QPointer<FileTreeModel> guard(&tree);
    QObject::connect(box, &QMessageBox::finished, box, [guard, box, trash] {
        if (!guard)
            return;
        if (box->clickedButton() == trash)
            guard->trash();
        else
            guard->setPendingTrash(std::nullopt);
    });
    QObject::connect(&tree, &FileTreeModel::pendingTrashChanged, box, [guard, box] {
        if (guard && !guard->pendingTrash())
            box->close();
    });
    box->open();
}

} // namespace wexly::NavigatorDialogs
