// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/UnsavedPrompt.h"

#include "models/project/EditorTabs.h"
#include "services/localization/UIText.h"

#include <QtCore/QPointer>
#include <QtGui/QKeySequence>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace wexly::UnsavedPrompt {

namespace {

// Turns a question into a three-button warning box and the clicked button back into a Choice. The
// wording is picked first, the box is built from it with each button carrying its Choice as a
// property, and that property is read once exec returns. Both asking functions take this path and
// differ only in the box's parent and modality. Installing puts the question into two callbacks of
// the tabs, which translate the Choice into the tabs' own answers.
QString quitInformative(const QStringList& names)
{
    QString text;
    const qsizetype n = names.size();
    if (n >= 2) {
        // At most eight names are listed, one per line: with 11 names the first eight show and one
        // more line counts the other 3.
        text = names.mid(0, 8).join(u'\n');
        if (n >= 9)
            text += u'\n' + UIText::l(QStringLiteral("ほか %lld 個"), {qint64(n - 8)});
        text += QStringLiteral("\n\n");
    }
    return text + UIText::l(QStringLiteral("保存しないで終了すると、変更は失われます。"));
}

} // namespace

Texts texts(const Kind& kind)
{
    // An empty list gives an empty name here, where indexing it would be out of range.
    const QString name = kind.names.value(0);
    switch (kind.which) {
    case Kind::Case::close:
        return {UIText::l(QStringLiteral("「%@」への変更を保存しますか？"), {name}),
                UIText::l(QStringLiteral("保存しないと、変更は失われます。")),
                {UIText::l(QStringLiteral("保存")), UIText::l(QStringLiteral("保存しない")), UIText::l(QStringLiteral("キャンセル"))}};
    case Kind::Case::changedOnDisk:
        return {UIText::l(QStringLiteral("「%@」はほかの場所で変更されています"), {name}),
                UIText::l(QStringLiteral("開いてから、ディスク上のファイルが書き換えられました。このまま保存すると、その変更を上書きします。")),
                {UIText::l(QStringLiteral("上書きして保存")), UIText::l(QStringLiteral("変更を破棄して読み直す")), UIText::l(QStringLiteral("キャンセル"))}};
    case Kind::Case::quit:
        if (kind.names.size() == 1)
            return {UIText::l(QStringLiteral("「%@」に未保存の変更があります"), {name}),
                    UIText::l(QStringLiteral("保存しないで終了すると、変更は失われます。")),
                    {UIText::l(QStringLiteral("保存して終了")), UIText::l(QStringLiteral("保存しないで終了")), UIText::l(QStringLiteral("キャンセル"))}};
        // Here the count goes into the message and the names into the informative text.
        return {UIText::l(QStringLiteral("%lld 個のファイルに未保存の変更があります"), {qint64(kind.names.size())}),
                quitInformative(kind.names),
                {UIText::l(QStringLiteral("すべて保存して終了")), UIText::l(QStringLiteral("保存しないで終了")), UIText::l(QStringLiteral("キャンセル"))}};
    }
    return {};
}

std::unique_ptr<QMessageBox> makeAlert(const Kind& kind, QWidget* window)
{
    const Texts t = texts(kind);
    auto box = std::make_unique<QMessageBox>(window);
    box->setIcon(QMessageBox::Warning);
    box->setText(t.message);
    box->setInformativeText(t.informative);
    // The labels are taken by position, so every list built in texts() has to keep the order save,
    // discard, cancel. The roles decide where the platform places the buttons.
    QPushButton* save = box->addButton(t.buttons.value(0), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(t.buttons.value(1), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(t.buttons.value(2), QMessageBox::RejectRole);
    // Set after the label, because setting a button's text replaces its shortcut.
    discard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    save->setProperty("unsavedChoice", int(Choice::save));
    discard->setProperty("unsavedChoice", int(Choice::discard));
    cancel->setProperty("unsavedChoice", int(Choice::cancel));
    box->setDefaultButton(save);
    // Escape and closing the box count as a click on cancel.
    box->setEscapeButton(cancel);
    return box;
}

Choice choice(const QMessageBox& box)
{
    const QAbstractButton* clicked = box.clickedButton();
    // Null until a button has been clicked, so a box that was never answered cancels.
    if (!clicked)
        return Choice::cancel;
    const QVariant value = clicked->property("unsavedChoice");
    // The validity check matters: an invalid value converts to 0, which is Choice::save.
    return value.isValid() ? Choice(value.toInt()) : Choice::cancel;
}

Choice ask(const Kind& kind, QWidget* window)
{
    // A hidden window, or one already asking something, gets an application-modal box.
    const bool sheet = window && window->isVisible() && !QApplication::activeModalWidget();
    // Without a usable window the box has no parent at all, matching the application-wide modality
    // set next.
    const std::unique_ptr<QMessageBox> box = makeAlert(kind, sheet ? window : nullptr);
    box->setWindowModality(sheet ? Qt::WindowModal : Qt::ApplicationModal);
    // Runs a nested event loop until the box is answered, so the modality has to be set before it.
    box->exec();
    return choice(*box);
}

Choice askNow(const Kind& kind)
{
    const std::unique_ptr<QMessageBox> box = makeAlert(kind, nullptr);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    return choice(*box);
}

void install(EditorTabs& tabs, QWidget* window)
{
    // The callbacks can outlive the window. The pointer then reads as null, and ask() falls back
    // to an application-modal box.
    const QPointer<QWidget> shown(window);
    tabs.closeQuestion = [shown](const QString& name) {
        switch (ask(Kind{Kind::Case::close, {name}}, shown)) {
        case Choice::save:
            return EditorTabs::CloseAnswer::save;
        case Choice::discard:
            return EditorTabs::CloseAnswer::discard;
        case Choice::cancel:
            break;
        }
        return EditorTabs::CloseAnswer::cancel;
    };
    tabs.changedOnDiskPrompt = [shown](const QString& name) {
        switch (ask(Kind{Kind::Case::changedOnDisk, {name}}, shown)) {
        // For this question save means overwriting the file on disk, and discard means dropping
        // the edits and reading the file again.
        case Choice::save:
            return EditorTabs::ChangedOnDiskAnswer::overwrite;
        case Choice::discard:
            return EditorTabs::ChangedOnDiskAnswer::reload;
        case Choice::cancel:
            break;
        }
        return EditorTabs::ChangedOnDiskAnswer::cancel;
    };
}

} // namespace wexly::UnsavedPrompt
