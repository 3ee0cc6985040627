// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The source editor: a Scintilla view without a lexer of its own, styled from the document's
// syntax tree as it comes into view, with line numbers, folding, bracket emphasis and the
// theme. Its key-down hook gets every key first; keys it handles are taken before the
// window's menu shortcuts. Offsets leaving the view are UTF-16 (EditorOffsets).
#include "languages/Highlighter.h"
#include "ui/editor/EditorAppearance.h"

#include <Qsci/qsciscintilla.h>

#include <QtCore/QTimer>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace wexly {

class DocumentHighlighting;

class SourceEditorView : public QsciScintilla {
    Q_OBJECT
public:
    explicit SourceEditorView(QWidget* parent = nullptr);
    ~SourceEditorView() override;

    // The document's highlighting; the view styles from it and tells it every edit.
    void setHighlighting(DocumentHighlighting* highlighting);
    void applyConfiguration(const EditorConfiguration& configuration);
    const std::optional<EditorConfiguration>& configuration() const { return m_configuration; }
    // The font and the styles of the highlight groups, for another view of the same document.
    static void applyStyles(QsciScintillaBase& target, const EditorConfiguration& configuration);

    // Replaces the whole text without an undo step, keeping NUL bytes; the highlighting is
    // not told (it was given the same text).
    void loadText(const QByteArray& utf8);
    QByteArray utf8Text() const;
    // The document's bytes in place, without a copy; valid until the next change.
    QByteArrayView utf8View() const;

    // Asked first for every key press; true swallows it.
    std::function<bool(QKeyEvent*)> keyDownHook;
    // The jump gesture's pointer: a press the hook takes goes no further; moves are only told.
    std::function<bool(QMouseEvent*)> mousePressHook;
    std::function<void(QMouseEvent*)> mouseMoveHook;
    // Drawn over the text after the view's own paint (the diagnostics' zigzags).
    std::function<void(QPainter&)> paintOver;
    // An input method is composing (preedit text shown).
    bool hasMarkedText() const { return m_composing; }
    // Whether the view handles this chord itself, so the window's shortcut must not take it.
    bool handlesChord(const QKeyEvent& event) const;

    // The style a byte position shows (the highlight group's number).
    int styleAt(int bytePosition) const;
    // Styles everything up to the byte position now (tests and benchmarks).
    void styleUpTo(int bytePosition);
    // Sets the fold levels from the syntax tree now (done 0.25 s after the last change).
    void applyFolds();
    // Folding follows the tree only up to this size; larger documents do not fold.
    static constexpr int foldLimit = 1 << 20;

    static constexpr int firstGroupStyle = 0;

    // Scintilla tells the view of each change only before it happens: the notice after it is
    // left off because the component's accessibility support counts every character up to the
    // change on that notice, which makes a keystroke cost the length of the file. A change is
    // completed at the next notice and told (replaced) after the event, call or undo step that
    // made it, or on the next turn of the event loop when it came another way.
    void flushChanges();
    // The UTF-16 length of the text right after the change being told, before the changes
    // still to be told (the document holds those already).
    qsizetype lengthAfterTold();
    bool hasUntoldChanges() const { return !m_changes.empty(); }
    // Calls through the view tell the changes they made before they return.
    template <typename... Args>
    long SendScintilla(unsigned int message, Args&&... args) const
    {
        const std::size_t before = m_changes.size();
        const long result = QsciScintillaBase::SendScintilla(message, std::forward<Args>(args)...);
        if (m_changes.size() != before)
            const_cast<SourceEditorView*>(this)->flushChanges();
        return result;
    }
    void undo() override;
    void redo() override;
    void cut() override;
    void paste() override;
    void clear() override;
    void insert(const QString& text) override;
    void insertAt(const QString& text, int line, int index) override;
    void append(const QString& text) override;
    void setText(const QString& text) override;
    void removeSelectedText() override;
    void replaceSelectedText(const QString& text) override;

    // Ctrl+Shift+Tab: Tab and Shift+Tab indent, so the focus goes back to the window's stop
    // before the editor this way, as it leaves a terminal; Tab from there comes back.
    static bool leavesFocus(const QKeyEvent& event);
    static QString leaveChordText();
    void leaveFocus();

signals:
    // A replacement of the UTF-16 range [start, start + removed) by text, after it happened.
    void replaced(int start, int removed, const QString& text);
    // Ctrl+F (find) or Ctrl+H (find and replace).
    void findRequested(bool replace);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void styleNeeded(int position);
    void modified(int position, int type, int length);
    // The last change is in the document by now: its bytes reach the highlighting.
    void completeLastChange();
    void restyleFrom(std::uint32_t from);
    void restyleRanges(const QList<ByteRange>& ranges);
    // Styles [start, end) from the highlighting; Scintilla's styled mark ends at end.
    void styleRange(long start, long end);

    DocumentHighlighting* m_highlighting = nullptr;
    QMetaObject::Connection m_restyleConnection;
    std::optional<EditorConfiguration> m_configuration;
    QTimer* m_folds = nullptr;
    bool m_loading = false;
    bool m_composing = false;
    // A change announced and not yet told: byte position and length, the UTF-16 start and the
    // removed UTF-16 length taken before it happened, the inserted text once it is in.
    struct Change {
        int position = 0;
        int length = 0;
        bool insertion = false;
        bool complete = false;
        int start = 0;
        int removed = 0;
        QString text;
    };
    std::deque<Change> m_changes;
    // Inside Scintilla's notice, where the document must not change.
    int m_notifying = 0;
    bool m_flushQueued = false;
};

} // namespace wexly
