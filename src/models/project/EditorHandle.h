// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor commands reach of a tab's live editor without seeing its widgets: its text,
// its selections and the edits they apply. The editor views implement it; the project model
// keeps weak references by tab path. Main thread only.
#include "domain/editor/IndentStyle.h"
#include "models/lsp/LanguageServers.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace wexly {

// A replacement of the text between two positions (0-based lines, UTF-16 characters within
// the line), as language servers send them.
struct EditorTextEdit {
    int startLine = 0;
    int startCharacter = 0;
    int endLine = 0;
    int endCharacter = 0;
    QString newText;
    friend bool operator==(const EditorTextEdit&, const EditorTextEdit&) = default;
};

// A selection in UTF-16 offsets of the document; `anchor == caret` is a bare caret.
struct EditorSelection {
    int anchor = 0;
    int caret = 0;
    friend bool operator==(const EditorSelection&, const EditorSelection&) = default;
};

// One change an editor made to its text, in UTF-16 units: [start, start + removed) became
// `inserted` units and left the text `length` units long (when `placed`; otherwise where it
// changed is not known). The whole text comes from `text` only when something asks for it,
// and `matches` tells whether the text at an offset reads as given, so that a keystroke in a
// long document copies none of it. Both hold while `editor` lives.
struct EditorTextChange {
    const void* editor = nullptr;
    bool placed = true;
    qsizetype start = 0;
    qsizetype removed = 0;
    qsizetype inserted = 0;
    qsizetype length = 0;
    std::function<QString()> text;
    std::function<bool(qsizetype start, QStringView expected)> matches;
};

// A cursor placement: 1-based line and column, and how many characters after it to select.
struct EditorPosition {
    int line = 1;
    int column = 1;
    int length = 0;
    friend bool operator==(const EditorPosition&, const EditorPosition&) = default;
};

class EditorHandle {
public:
    static constexpr int refusedOverlapping = -1;

    virtual ~EditorHandle();
    virtual QString text() const = 0;
    // The first is the main selection; empty when no view is bound.
    virtual QList<EditorSelection> selections() const = 0;
    // Applies the edits as one undo step, from the end of the text backwards; how many applied,
    // or `refusedOverlapping` (nothing applied) when two of them overlap.
    virtual int applyEdits(const QList<EditorTextEdit>& edits) = 0;
    virtual void moveCursor(const EditorPosition& position) = 0;
    // The identifier under the main caret; none when there is none.
    virtual std::optional<QString> identifierAtCursor() const = 0;
    // The document's indentation, which formatting follows.
    virtual IndentStyle indentStyle() const { return {}; }
    // The inline rename field over the identifier at the cursor, filled with `initial`; false
    // when none could be shown.
    virtual bool showRenameField(const QString& initial, std::function<void(const QString& name)> onSubmit)
    {
        (void)initial;
        (void)onSubmit;
        return false;
    }
    // The fix menu at a UTF-16 offset, listing the actions in order; false when none could be shown.
    virtual bool showFixMenu(const QList<LanguageServers::FixAction>& actions, int offset,
                             std::function<void(const LanguageServers::FixAction& action)> onPick)
    {
        (void)actions;
        (void)offset;
        (void)onPick;
        return false;
    }
};

} // namespace wexly
