// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of the comment AI: excerpts of the files a thread's nodes refer to, the prompt
// that asks for an answer, the reading of the reply into an answer and a work request, and
// the request handed to an agent session. Plain functions; `excerpts` reads at most two
// files on the caller's thread.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace wexly {

struct Board;
struct BoardComment;
struct BoardNode;

namespace CommentResponder {

struct Excerpt {
    QString path; // as the caller gave it
    QString text;
    friend bool operator==(const Excerpt&, const Excerpt&) = default;
};

struct Reply {
    QString answer;
    std::optional<QString> work;
    friend bool operator==(const Reply&, const Reply&) = default;
};

struct Handoff {
    QString request;
    QString chip;
    QString context;
    friend bool operator==(const Handoff&, const Handoff&) = default;
};

// Of the first two paths, those inside the project, not hidden from the AI and readable:
// their first 120 lines, 6000 characters over all. `unsaved` gives an editor's text.
QList<Excerpt> excerpts(const QStringList& paths, const QString& root, const QStringList& excluded,
                        const std::function<std::optional<QString>(const QString&)>& unsaved);
QString prompt(const BoardComment& comment, const Board& board, const QList<Excerpt>& files);
// One target node as the prompt describes it, with a frame's contents and lines.
QString describe(const BoardNode& node, const Board& board);
// The reply without its last "［作業］" line, and that line's request.
Reply parse(const QString& reply);
QString handoffPrompt(const BoardComment& comment, const Board& board);
Handoff handoff(const BoardComment& comment, const Board& board);

} // namespace CommentResponder
} // namespace wexly
