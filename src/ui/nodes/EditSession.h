// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One in-place edit of a node's text: the local draft, seeded when the edit begins (and
// again when the edited table cell or entity row changes), mirrored into the board model on
// every change, and saved without ending the edit after a pause of 1.2 s in typing. The
// final commit is the editing lifecycle's when the edit ends; the session commits nothing
// more then.

#include "domain/content/TextFace.h"
#include "services/platform/Clock.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>

namespace wexly {

class BoardModel;
class NodeState;

class EditSession final : public QObject {
    Q_OBJECT

public:
    static constexpr int saveDelayMs = 1200;

    EditSession(BoardModel& board, NodeState& state, QObject* parent = nullptr);
    ~EditSession() override;

    QUuid id() const { return m_id; }
    const QString& draft() const { return m_draft; }
    // Set once the draft changed by typing during this edit.
    bool typed() const { return m_typed; }

    // The editor's committed text changed.
    void setDraft(const QString& text);
    // The cell editor's text or its runs changed (a face alone is a change too).
    void setRichDraft(const QString& text, const QList<TextRun>& runs);
    // What the draft starts from: the board model's draft when it holds one, else the
    // edited cell's, row's or node's text.
    void beginDraft();

signals:
    // The draft was replaced from outside the editor (a new cell, the board model).
    void draftReplaced(const QString& text);

private:
    void save();
    void outsideDraftChanged();

    BoardModel& m_board;
    QPointer<NodeState> m_state;
    const QUuid m_id;
    QString m_draft;
    bool m_typed = false;
    std::unique_ptr<Timer> m_saveTimer;
};

} // namespace wexly
