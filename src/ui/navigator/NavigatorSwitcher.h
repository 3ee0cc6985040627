// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/project/WindowState.h"
#include "services/git/GitRepository.h"
#include "ui/design/Transition.h"

#include <QtWidgets/QWidget>

#include <optional>

class QAbstractButton;

namespace wexly {

class GitStatus;
class SourceControlModel;
class WindowLayout;

// The strip of pills under the navigator's top row: files, search and source control. A click
// toggles its page; the source-control pill counts the pending changes, kept fresh on every
// page by refreshing the source-control model whenever git's status moves.
class NavigatorSwitcher final : public QWidget {
    Q_OBJECT
public:
    struct Pill {
        NavigatorMode mode;
        const char* symbol;
        const char* label;
        const char* help; // a lookup key: its chord is shown in Linux's names
    };
    static const QList<Pill>& pills();

    // The badge of a pill: none but on source control in a repository with changes. Before the
    // source-control model has a status the quick status's files are counted, afterwards the
    // merged items plus the conflicts.
    static std::optional<QString> badge(NavigatorMode mode, bool isRepository,
                                        const std::optional<GitRepository::Status>& status, int quickFiles);

    NavigatorSwitcher(WindowLayout& layout, GitStatus* git, SourceControlModel* sourceControl, QWidget* parent = nullptr);

    QAbstractButton* pill(NavigatorMode mode) const;
    std::optional<QString> badgeText() const;
    // How large the source-control badge is drawn: 0 without one, 1 at rest.
    double badgeScale() const;
    // Where the selection background is drawn now: it slides from the pill that was current
    // to the current one along the click spring.
    QRectF selectionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshSourceControl();
    void slideSelection();

    WindowLayout& m_layout;
    GitStatus* m_git = nullptr;
    SourceControlModel* m_sourceControl = nullptr;
    QList<QAbstractButton*> m_pills;
    NavigatorMode m_shownMode;
    QRectF m_slideFrom;
    Transition m_slide;
};

} // namespace wexly
