// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/FileChange.h"

#include "domain/diff/LineDiff.h"
#include "domain/session/SessionText.h"

#include <QtCore/QHashFunctions>

namespace wexly {

namespace {

// Counts the lines a change adds and removes and words the change for display. Both texts are
// split into views, compared by the line diff, and the resulting script is tallied. The views
// point into the caller's texts, which must outlive the count.
constexpr qsizetype maximumEdits = 4000;

// No lines for an empty text; one final line feed makes no line of its own.
QList<QStringView> lines(QStringView text)
{
    QList<QStringView> result;
    if (text.isEmpty())
        return result;
    // "a\n" gives one line, "a\n\n" gives "a" and an empty one, and "\n" alone gives one empty
    // line.
    if (text.endsWith(u'\n'))
        text.chop(1);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        QStringView line = text.mid(start, (end < 0 ? text.size() : end) - start);
        // Dropped so that a file differing only in CRLF against LF counts no changed lines.
        if (line.endsWith(u'\r'))
            line.chop(1);
        result.append(line);
        if (end < 0)
            break;
        start = end + 1;
    }
    return result;
}

} // namespace

FileChange::Counts FileChange::count(QStringView before, QStringView after)
{
    const QList<QStringView> old = lines(before);
    const QList<QStringView> new_ = lines(after);
    const std::optional<QList<LineDiff::Op>> script = LineDiff::ops(old, new_, maximumEdits);
    // Without a script the whole text counts as replaced: 3000 old and 5000 new lines give +5000
    // and −3000.
    if (!script)
        return {new_.size(), old.size()};
    Counts counts;
    for (const LineDiff::Op& op : *script) {
        if (op.kind == LineDiff::Op::Kind::insert)
            ++counts.added;
        else if (op.kind == LineDiff::Op::Kind::delete_)
            ++counts.removed;
    }
    return counts;
}

QString FileChange::summary() const
{
    // Tests presence, not content: an existing but empty file is still rewritten, not created.
    if (before)
        return SessionText::localized("%@ を書き換える（+%lld −%lld）",
                                      {path, QString::number(added), QString::number(removed)});
    return SessionText::localized("%@ を作る（%lld 行）", {path, QString::number(added)});
}

size_t qHash(const FileChange& change, size_t seed) noexcept
{
    return qHashMulti(seed, change.id, change.path, change.before.has_value(), change.before.value_or(QString()),
                      change.after, change.added, change.removed);
}

} // namespace wexly
