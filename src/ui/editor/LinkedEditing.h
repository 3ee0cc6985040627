// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Occurrence marks and linked editing, both asked of the document's server after the cursor
// rests. Occurrences of the symbol at the cursor get faint rounded boxes (an indicator of the
// view, so they follow edits); in HTML, JSX and TSX an edit inside a linked range (an opening
// tag's name and its closing tag's) is repeated in the others.
#include "services/lsp/TextPositions.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <optional>

namespace wexly {

class EditorLanguageSupport;
class Timer;

namespace LinkedEditing {

struct Replacement {
    qsizetype location = 0;
    qsizetype length = 0;
    friend bool operator==(const Replacement&, const Replacement&) = default;
};
struct Plan {
    // Where the edit is repeated, in the order to apply (the last range first).
    QList<Replacement> mirrors;
    // The ranges after the edit and its repeats.
    QList<TextRange> ranges;
    friend bool operator==(const Plan&, const Plan&) = default;
};
// The server's ranges kept for linking: inside the text, non-empty unless all are empty,
// sorted, not overlapping and all of one text; none ends linked editing.
std::optional<QList<TextRange>> accepted(const QList<TextRange>& ranges, const QString& text);
// The repeats of an edit (the replaced range `edit` of the text before it, `inserted` the new
// text) made inside one of the ranges; none when the edit lies outside them or runs past its
// range's end. `length` is the text's length after the edit.
std::optional<Plan> plan(const QList<TextRange>& ranges, const TextRange& edit, qsizetype insertedLength,
                         qsizetype length);
// A name that gained white space, "<", ">" or "/" ends linked editing.
bool endsLinking(QStringView name);

} // namespace LinkedEditing

class OccurrenceHighlighter : public QObject {
    Q_OBJECT
public:
    static constexpr int restMs = 250;
    static constexpr int indicator = 9;

    explicit OccurrenceHighlighter(EditorLanguageSupport& support);
    ~OccurrenceHighlighter() override;
    void cursorMoved();
    void clear();
    // The marked ranges (tests).
    QList<TextRange> marks() const;
    // Whether the UTF-16 unit counts as part of a word for asking.
    static bool isWordCharacter(QChar c);

private:
    void draw(const QList<TextRange>& ranges);

    QPointer<EditorLanguageSupport> m_support;
    std::unique_ptr<Timer> m_rest;
    quint64 m_ask = 0;
};

class LinkedEditingController : public QObject {
    Q_OBJECT
public:
    static constexpr int restMs = 150;

    explicit LinkedEditingController(EditorLanguageSupport& support);
    ~LinkedEditingController() override;
    void cursorMoved();
    void textReplaced(const TextRange& edit, const QString& inserted);
    // Before a key reaches the view: repeats the edits reported so far, and while ranges are
    // held, has the key's edit and its repeats parsed once together on the next turn.
    void keyComing();
    // Repeats the edits reported so far now (before the next key is typed).
    void flush();
    void clear();
    const QList<TextRange>& ranges() const { return m_ranges; }
    bool isMirroring() const { return m_isMirroring; }

private:
    void mirrorPending();
    void postTurn();
    void endTurn();

    QPointer<EditorLanguageSupport> m_support;
    std::unique_ptr<Timer> m_rest;
    quint64 m_ask = 0;
    QList<TextRange> m_ranges;
    QList<std::pair<TextRange, QString>> m_pending;
    bool m_isMirroring = false;
    // The input method's uncommitted text, which is never repeated: where it starts and its
    // length (UTF-16); the ranges do not count it.
    qsizetype m_preeditStart = 0;
    qsizetype m_preedit = 0;
    bool m_turnPosted = false;
    bool m_holdsHighlighting = false;
};

} // namespace wexly
