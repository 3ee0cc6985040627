// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The band button that counts the open threads and the waiting AI questions of the shown
// board, and its popover listing them, newest activity first; an entry takes the person to
// its thread or question.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QCheckBox;
class QVBoxLayout;

namespace wexly {

class BoardModel;
class Button;
class Popover;
class ProjectBoards;

class CommentsTray final : public QWidget {
    Q_OBJECT
public:
    CommentsTray(ProjectBoards& boards, QWidget* parent);
    ~CommentsTray() override;

    void setCompact(bool compact);
    Button* button() const { return m_button; }
    // The open popover's content; null while closed.
    QWidget* list() const;
    void toggle();
    // The titles of the listed entries in order (threads, then questions), for tests.
    QStringList entries() const { return m_entries; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void rebuildList();
    BoardModel* board() const;

    ProjectBoards& m_boards;
    Button* m_button;
    bool m_compact = false;
    QPointer<Popover> m_popover;
    QPointer<QWidget> m_content;
    QVBoxLayout* m_rows = nullptr;
    QPointer<QCheckBox> m_showResolved;
    QStringList m_entries;
    QPointer<BoardModel> m_watched;
    std::unique_ptr<QObject> m_boardWatch;
};

} // namespace wexly
