// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

namespace wexly {

// The unified diff of one file as git prints it: header lines, then hunks. Each line keeps
// git's own bytes beside its text, so a one-hunk patch given back to git carries the file's
// bytes whatever its encoding.
class GitPatch {
public:
    struct Row {
        enum class Kind { context, added, removed };
        Kind kind = Kind::context;
        std::optional<int> old;
        std::optional<int> new_;
        QString text;
        friend bool operator==(const Row&, const Row&) = default;
    };
    struct SplitRow {
        std::optional<Row> left;
        std::optional<Row> right;
        friend bool operator==(const SplitRow&, const SplitRow&) = default;
    };
    struct Hunk {
        QString header;
        QStringList lines; // with their prefix: " ", "+", "-" or "\"
        int oldStart = 1;
        int newStart = 1;
        QByteArray rawHeader;
        QList<QByteArray> rawLines;

        QString id() const { return lines.join(u'\n'); }
        int added() const;
        int removed() const;
        // The function context git prints after the second "@@", trimmed of spaces and tabs.
        QString context() const;
        QList<Row> rows() const;
        QList<SplitRow> splitRows() const;
        friend bool operator==(const Hunk&, const Hunk&) = default;
    };

    QStringList header;
    QList<QByteArray> rawHeader;
    QList<Hunk> hunks;
    bool isBinary = false;

    int added() const;
    int removed() const;

    // Nothing when the text holds neither a header line nor a hunk.
    static std::optional<GitPatch> parse(const QByteArray& text);
    static std::optional<GitPatch> parse(const QString& text) { return parse(text.toUtf8()); }
    // (old start, new start) of a hunk header; 1 where a number is missing.
    static std::pair<int, int> starts(QStringView header);
    // This patch's header and the one hunk, joined with "\n" and ending with one.
    QByteArray patch(const Hunk& hunk) const;

    friend bool operator==(const GitPatch&, const GitPatch&) = default;
};

} // namespace wexly
