// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

namespace wexly {

// A file that git left with conflict markers, split into plain text and conflict blocks;
// resolved by one choice per block. Lines outside the blocks come back byte for byte.
struct MergeConflict {
    struct Block {
        int id = 0;
        int line = 1; // 1-based line of the opening marker
        QStringList ours;
        std::optional<QStringList> base;
        QStringList theirs;
        QString oursLabel;
        QString theirsLabel;
        friend bool operator==(const Block&, const Block&) = default;
    };
    struct Text {
        QStringList lines;
        friend bool operator==(const Text&, const Text&) = default;
    };
    using Segment = std::variant<Text, Block>;
    enum class Choice { ours, theirs, both };

    QList<Segment> segments;

    QList<Block> blocks() const;
    // Nothing without a complete block, or with nested, unclosed or misplaced markers.
    static std::optional<MergeConflict> parse(const QString& text);
    // Nothing when a block has no choice.
    std::optional<QString> resolved(const QHash<int, Choice>& choices) const;

    // The label after a marker of seven `c`, or nothing when the line is no such marker.
    static std::optional<QString> marker(QChar c, QStringView line);
    static bool isSeparator(QStringView line);

    friend bool operator==(const MergeConflict&, const MergeConflict&) = default;
};

QString toString(MergeConflict::Choice choice);

} // namespace wexly
