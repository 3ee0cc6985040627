// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The questions that keep unsaved text from being lost: closing a tab with unsaved changes,
// saving over a file changed on disk, and quitting with unsaved texts. Each is a warning box
// with three buttons (the first the default, the second on Ctrl+D): window-modal on the
// project window when it is shown and not already asking something, else application-modal.
// Main thread only.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class QMessageBox;
class QWidget;

namespace wexly {

class EditorTabs;

namespace UnsavedPrompt {

enum class Choice { save, discard, cancel };

struct Kind {
    enum class Case { close, changedOnDisk, quit };
    Case which = Case::close;
    // One file name for close and changedOnDisk; every unsaved file's name for quit.
    QStringList names;
};

struct Texts {
    QString message;
    QString informative;
    QStringList buttons;
    friend bool operator==(const Texts&, const Texts&) = default;
};

// The alert's texts in the interface's language.
Texts texts(const Kind& kind);
// A configured box, parented to `window` when there is one.
std::unique_ptr<QMessageBox> makeAlert(const Kind& kind, QWidget* window);
// The first button saves, the second discards, anything else cancels.
Choice choice(const QMessageBox& box);
// Asks and waits for the answer, the window's other work going on meanwhile.
Choice ask(const Kind& kind, QWidget* window);
// Always application-modal.
Choice askNow(const Kind& kind);

// The tabs' close and changed-on-disk questions, asked over `window`.
void install(EditorTabs& tabs, QWidget* window);

} // namespace UnsavedPrompt

} // namespace wexly
