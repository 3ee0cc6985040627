// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One message of the transcript: who wrote it and when, the chips sent with a request, and a
// body by role. A reply's body is its display items in order (text, folding groups of rows
// that only looked, single rows, question and permission cards) and, once it has finished,
// one button that undoes what it changed on the board and in files while that still can be.
// A streamed reply updates the items that changed and keeps the others.
#include "domain/session/Session.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <optional>

class QVBoxLayout;

namespace wexly {

class Button;
class BoardModel;
class ProjectModel;

class MessageView final : public QWidget {
    Q_OBJECT
public:
    MessageView(const ChatMessage& message, const QUuid& sessionID, ProjectModel& model, QWidget* parent = nullptr);
    ~MessageView() override;

    void setMessage(const ChatMessage& message);
    const ChatMessage& message() const { return m_message; }
    // Computes the revert button again (history, editor buffers or files changed).
    void refreshRevert();
    // Whether the runner waits on a card now may have changed.
    void refreshCards();

    // ---- the quiet groups' toggled ids
    const QSet<QUuid>& toggled() const { return m_toggled; }
    void toggleGroup(const QUuid& id, bool allGroups, bool collapsedBefore);
    void flipShowsAll();

    // ---- rules
    // Whether a group is folded: two or more rows, and its toggle equal to "show all".
    static bool collapsed(qsizetype rows, bool toggled, bool showsAll);
    static QList<QUuid> revertable(const ChatMessage& message, const BoardModel* board);
    static QList<FileChange> revertableFiles(const ChatMessage& message, const ProjectModel& model);
    static QString revertLabel(qsizetype board, qsizetype files);
    // Reverts the files (last first), then the board activities (last first).
    void revert();
    Button* revertButton() const { return m_revert; }

private:
    struct ItemView {
        QUuid id;
        int kind = 0;
        QWidget* view = nullptr;
        QWidget* inner = nullptr; // the group or row inside a record block
    };
    void rebuildHeader();
    void rebuildBody();
    void syncItems();
    QWidget* makeItem(const ReplyItem& item, QWidget*& inner);
    void updateItem(ItemView& shown, const ReplyItem& item, bool last);

    ChatMessage m_message;
    QUuid m_sessionID;
    ProjectModel& m_model;
    QSet<QUuid> m_toggled;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_chips = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_items = nullptr;
    QList<ItemView> m_shown;
    Button* m_revert = nullptr;
    QString m_headerKey;
};

} // namespace wexly
