// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The modal panels of the home window: where a new project folder goes, and which existing
// folder to open. Tests put a fake in place of the dialogs.

#include <QtCore/QString>

#include <optional>

class QWidget;

namespace wexly {

class FolderChooser {
public:
    virtual ~FolderChooser();
    // The path of the folder to make (the chosen location and the typed name); nothing
    // when the person cancels.
    virtual std::optional<QString> newProjectFolder(QWidget* parent) = 0;
    // An existing folder's path; nothing when the person cancels.
    virtual std::optional<QString> existingFolder(QWidget* parent) = 0;
};

// The file dialogs of Qt, with the home window's texts.
class DialogFolderChooser final : public FolderChooser {
public:
    std::optional<QString> newProjectFolder(QWidget* parent) override;
    std::optional<QString> existingFolder(QWidget* parent) override;
};

} // namespace wexly
