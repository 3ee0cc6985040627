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

#include <functional>
#include <optional>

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

signals:
    // A replacement of the UTF-16 range [start, start + removed) by text, after it happened.
    void replaced(int start, int removed, const QString& text);
    // Ctrl+F (find) or Ctrl+H (find and replace).
    void findRequested(bool replace);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void styleNeeded(int position);
    void modified(int position, int type, const char* text, int length);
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
    // The UTF-16 start and length of a deletion, taken before it happens.
    int m_deletingStart = 0;
    int m_deletingLength = 0;
};

} // namespace wexly
