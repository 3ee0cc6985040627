// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one editable text of a database card: a plain text field of one to four lines over the
// cell being edited. It edits a draft and hands (draft, original) to its owner when editing
// ends (Return, focus loss, going away); the owner refuses a value that moved meanwhile.
// Escape restores the stored value without a commit. A composition in progress takes Return
// for itself.

#include <QtCore/QPointer>
#include <QtWidgets/QPlainTextEdit>

#include <functional>

namespace wexly {

class BoardModel;

class DatabaseTextCell final : public QPlainTextEdit {
    Q_OBJECT

public:
    using Commit = std::function<bool(const QString& draft, const QString& original)>;

    DatabaseTextCell(BoardModel* board, QString placeholder, Commit commit, QWidget* parent = nullptr);
    ~DatabaseTextCell() override;

    // The value stored now; ignored while focused so that the draft survives.
    void setValue(const QString& value);
    const QString& value() const { return m_value; }
    QString draft() const { return toPlainText(); }
    const QString& original() const { return m_original; }
    // Hands a changed draft to the owner; on refusal the stored value shows again.
    void save();
    // Ends editing the way going away does: saves once, then stops reacting.
    void finish();
    // What a paste does, for callers outside the clipboard.
    void insertFromMimeDataForTest(const QMimeData* source) { insertFromMimeData(source); }
    // The height of the lines shown, one to four.
    int shownLines() const;
    // Room above the first line, so that one line sits where the card draws the cell's text.
    void setTopInset(int top) { setViewportMargins(0, top, 0, 0); }
    // Another model of the same board takes the cell over (the board read again from its
    // file): the focus flag and the commit go to it; the draft and its original stay.
    void rebind(BoardModel* board, Commit commit);

signals:
    // Editing ended with Return, Escape or the focus going elsewhere in the window: the
    // owner may take the cell away, the card shows the stored value.
    void ended();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void display(const QString& text);

    QPointer<BoardModel> m_board;
    Commit m_commit;
    QString m_value;
    QString m_original;
    QString m_preedit;
    bool m_finished = false;
};

} // namespace wexly
