// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/diff/MergeConflict.h"

namespace wexly {

namespace {

// Drops at most one trailing carriage return, so files with CRLF endings match too. Only the
// marker tests use the shortened view; stored lines keep theirs and rejoin unchanged.
QStringView withoutCR(QStringView line) { return line.endsWith(u'\r') ? line.chopped(1) : line; }

} // namespace

QString toString(MergeConflict::Choice choice)
{
    switch (choice) {
    case MergeConflict::Choice::ours: return QStringLiteral("ours");
    case MergeConflict::Choice::theirs: return QStringLiteral("theirs");
    case MergeConflict::Choice::both: return QStringLiteral("both");
    }
    return {};
}

// A bare marker gives an empty label, which still counts as a match, so callers test the optional
// and not the string. "<<<<<<< HEAD" gives "HEAD", while eight "<" in a row give nothing, because
// the eighth stands where a space must be.
std::optional<QString> MergeConflict::marker(QChar c, QStringView line)
{
    line = withoutCR(line);
    if (line.size() < 7)
        return std::nullopt;
    for (qsizetype i = 0; i < 7; ++i) {
        if (line[i] != c)
            return std::nullopt;
    }
    const QStringView rest = line.mid(7);
    if (rest.isEmpty())
        return QString();
    if (rest.front() != u' ')
        return std::nullopt;
    return rest.mid(1).toString();
}

bool MergeConflict::isSeparator(QStringView line) { return withoutCR(line) == u"======="; }

QList<MergeConflict::Block> MergeConflict::blocks() const
{
    QList<Block> out;
    for (const Segment& segment : segments) {
        if (const Block* block = std::get_if<Block>(&segment))
            out.append(*block);
    }
    return out;
}

std::optional<MergeConflict> MergeConflict::parse(const QString& text)
{
    // Empty parts are kept: "a\n" becomes "a" and "", and the join in resolved() restores the
    // final newline.
    const QStringList lines = text.split(u'\n');
    MergeConflict out;
    QStringList pending;
    int next = 0;
    qsizetype i = 0;
    while (i < lines.size()) {
        const std::optional<QString> opening = marker(u'<', lines[i]);
        if (!opening) {
            // Outside a block only an opening marker counts; a stray "=======" or ">>>>>>>" stays
            // plain text.
            pending.append(lines[i++]);
            continue;
        }
        const qsizetype j = i;
        if (j + 1 >= lines.size())
            return std::nullopt;
        enum class State { ours, base, theirs } state = State::ours;
        Block block;
        block.oursLabel = *opening;
        bool closed = false;
        qsizetype k = j + 1;
        for (; k < lines.size(); ++k) {
            const QString& line = lines[k];
            if (marker(u'<', line))
                return std::nullopt;
            if (state == State::ours && marker(u'|', line)) {
                // Set even if no lines follow, so an empty base differs from none, and the append
                // below has a list to write to.
                block.base = QStringList();
                state = State::base;
                continue;
            }
            // Once in theirs, a further "=======" is content of that side.
            if (state != State::theirs && isSeparator(line)) {
                state = State::theirs;
                continue;
            }
            if (state == State::theirs) {
                if (const auto closing = marker(u'>', line)) {
                    block.theirsLabel = *closing;
                    closed = true;
                    break;
                }
            }
            // Refuses a closing marker before the separator, a second base marker, and a base
            // marker after the separator.
            if ((state != State::theirs && marker(u'>', line)) || (state != State::ours && marker(u'|', line)))
                return std::nullopt;
            switch (state) {
            case State::ours: block.ours.append(line); break;
            case State::base: block.base->append(line); break;
            case State::theirs: block.theirs.append(line); break;
            }
        }
        if (!closed)
            return std::nullopt;
        // Flushed only when lines are waiting, so adjacent blocks get no empty text between them.
        if (!pending.isEmpty()) {
            out.segments.append(Text{pending});
            pending.clear();
        }
        // Ids count from 0 in file order; resolved() looks choices up by them.
        block.id = next++;
        block.line = int(j + 1);
        out.segments.append(std::move(block));
        // k is the closing marker's line, so the scan resumes just after it.
        i = k + 1;
    }
    if (next == 0)
        return std::nullopt;
    if (!pending.isEmpty())
        out.segments.append(Text{pending});
    return out;
}

std::optional<QString> MergeConflict::resolved(const QHash<int, Choice>& choices) const
{
    QStringList lines;
    for (const Segment& segment : segments) {
        if (const Text* text = std::get_if<Text>(&segment)) {
            lines += text->lines;
            continue;
        }
        const Block& block = std::get<Block>(segment);
        const auto it = choices.constFind(block.id);
        if (it == choices.cend())
            return std::nullopt;
        // Two tests cover three choices: both passes each of them, giving ours and then theirs.
        // Base lines are never written.
        if (*it != Choice::theirs)
            lines += block.ours;
        if (*it != Choice::ours)
            lines += block.theirs;
    }
    return lines.join(u'\n');
}

} // namespace wexly
