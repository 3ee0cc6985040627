// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/lsp/LanguageServerSymbols.h"

#include <QtCore/QList>
#include <QtCore/QStringView>

#include <limits>

namespace wexly {

// A UTF-16 location and length, as the editor's text storage counts.
struct TextRange {
    static constexpr qsizetype notFound = std::numeric_limits<qsizetype>::max();
    qsizetype location = 0;
    qsizetype length = 0;
    qsizetype end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The line table of one text snapshot, in UTF-16 code units. A line break is a CR, an LF,
// or a CR followed by an LF (one break); no other character ends a line.
struct TextPositions {
    QList<qsizetype> starts;
    QList<qsizetype> ends;
    qsizetype length = 0;

    TextPositions() : TextPositions(QStringView()) {}
    explicit TextPositions(QStringView text);

    qsizetype lineCount() const { return starts.size(); }
    // An offset on a line break belongs to the line the break ends.
    qsizetype line(qsizetype offset) const;
    LSPPosition position(qsizetype offset) const;
    qsizetype offset(const LSPPosition& position) const;
    // A reversed range is swapped.
    TextRange range(const LSPRange& range) const;
    LSPRange lspRange(const TextRange& range) const;
    TextRange clamp(const TextRange& range) const;
    TextRange contentRange(qsizetype line) const;

    // The positions of offsets in ascending order, by one scan that stops at the last of
    // them, without a table; the same answers as position().
    static QList<LSPPosition> positionsOf(QStringView text, const QList<qsizetype>& ascendingOffsets);

    // The text's lines without their breaks, as views into the text. The piece after the
    // last break always counts: the empty text is one empty line.
    static QList<QStringView> lineContents(QStringView text);
};

// One edit of the protocol: a range of the unedited text and its replacement.
struct TextEdit {
    LSPRange range;
    QString newText;
    friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

namespace TextEdits {

struct Replacement {
    TextRange range;
    QString text;
    friend bool operator==(const Replacement&, const Replacement&) = default;
};

// The order in which ranges of one unedited text are replaced (indices into `ranges`): later
// starts first, and for equal starts the later listed first, so inserts at one place keep
// their list order. Nothing when two ranges overlap: every list of edits the application
// applies passes here, and an overlapping one is refused whole.
std::optional<QList<qsizetype>> order(const QList<TextRange>& ranges);
// The replacements in the order they are applied: later starts first, and for equal starts
// the later edit first, so inserts at one place keep their list order. Nothing when two
// ranges overlap, since applying from the end cannot keep both.
std::optional<QList<Replacement>> ordered(const QList<TextEdit>& edits, const TextPositions& positions);
// The edited text, or nothing when the edits overlap (nothing is applied then).
std::optional<QString> apply(const QList<TextEdit>& edits, const QString& text);

} // namespace TextEdits

} // namespace wexly
