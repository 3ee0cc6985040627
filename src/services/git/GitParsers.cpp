// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of git's output. Every input is outside input: records cut short, unknown kinds
// and stray bytes are skipped one by one; nothing here loops on or trusts a count.
#include "services/git/GitRepository.h"

#include "services/localization/UIText.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>

namespace wexly {

namespace {

// The bytes between NULs, empty pieces kept (the piece after the last NUL is empty).
QList<QByteArray> splitNul(const QByteArray& data) { return data.split('\0'); }

// At most `count` pieces at single spaces; the last holds the rest, spaces included.
QList<QByteArrayView> splitFields(QByteArrayView record, int count)
{
    QList<QByteArrayView> out;
    out.reserve(count);
    qsizetype from = 0;
    // Stops one piece early so that the last one keeps its spaces: "1 M. a b" with a count of 3
    // gives "1", "M." and "a b".
    while (out.size() < count - 1) {
        const qsizetype space = record.indexOf(' ', from);
        // A short record yields fewer pieces than asked for, so callers compare the size with the
        // count before they index.
        if (space < 0)
            break;
        out.append(record.sliced(from, space - from));
        from = space + 1;
    }
    out.append(record.sliced(from));
    return out;
}

// Reads one letter of the status column pair. The "." git prints for an unchanged side gives
// nullopt, so parseStatus() adds no change for that side.
std::optional<GitRepository::Change::Kind> columnKind(char letter)
{
    using Kind = GitRepository::Change::Kind;
    switch (letter) {
    case 'M': return Kind::modified;
    case 'A': return Kind::added;
    case 'D': return Kind::deleted;
    case 'R': return Kind::renamed;
    case 'C': return Kind::copied;
    case 'T': return Kind::typeChanged;
    default: return std::nullopt;
    }
}

// Keeps the path twice: decoded for display, and as raw bytes, because decoding a name that is no
// UTF-8 loses bytes and gitPath() has to give git the name it knows.
GitRepository::Change change(const QByteArray& raw, std::optional<QString> original, GitRepository::Change::Kind kind)
{
    return {QString::fromUtf8(raw), std::move(original), kind, raw};
}

// toInt() clears ok both for text that is no number and for one too large for an int.
int decimalOrZero(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

// The pieces are views into the text, so the caller has to keep the string alive while it uses
// them.
QList<QStringView> nonEmptyLines(QStringView text) { return text.split(u'\n', Qt::SkipEmptyParts); }

} // namespace

// "src/a/b.cpp" gives "b.cpp"; a path without a slash is returned whole.
QString GitRepository::Change::fileName() const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// "src/a/b.cpp" gives "src/a"; a file at the top level gives an empty string.
QString GitRepository::Change::directory() const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

// The UTF-8 form serves a Change that was built without raw bytes.
QByteArray GitRepository::Change::gitPath() const { return rawPath.isEmpty() ? path.toUtf8() : rawPath; }

// kindFromString() searches these strings, so each kind needs a string of its own.
QString GitRepository::toString(Change::Kind kind)
{
    switch (kind) {
    case Change::Kind::modified: return QStringLiteral("M");
    case Change::Kind::added: return QStringLiteral("A");
    case Change::Kind::deleted: return QStringLiteral("D");
    case Change::Kind::renamed: return QStringLiteral("R");
    case Change::Kind::copied: return QStringLiteral("C");
    case Change::Kind::untracked: return QStringLiteral("U");
    case Change::Kind::conflicted: return QStringLiteral("!");
    case Change::Kind::typeChanged: return QStringLiteral("T");
    }
    return {};
}

// Tries the kinds by number up to typeChanged. This relies on typeChanged having the highest
// value: a kind numbered after it would not be found.
std::optional<GitRepository::Change::Kind> GitRepository::kindFromString(QStringView text)
{
    for (int i = 0; i <= int(Change::Kind::typeChanged); ++i) {
        if (toString(Change::Kind(i)) == text)
            return Change::Kind(i);
    }
    return std::nullopt;
}

// Walks the NUL-separated records of porcelain v2. One file can land in both the staged and the
// unstaged list, and a rename uses up two records.
GitRepository::Status GitRepository::parseStatus(const QByteArray& data)
{
    Status status;
    // Read in place: a big status is 100,000 records and more, most of them one untracked path,
    // and a copy of every record and field cost more than the changes made of them.
    const QByteArrayView all(data);
    // An entry adds at most one unstaged change and ends in a NUL, so the number of NULs is room
    // enough.
    status.unstaged.reserve(std::count(all.begin(), all.end(), '\0'));
    qsizetype from = 0;
    // The bytes up to the next NUL, empty pieces kept; the piece after the last NUL is empty.
    const auto nextRecord = [&all, &from]() -> std::optional<QByteArrayView> {
        // For "a" and a NUL, size 2, the calls give "a" (from becomes 2), an empty piece (from
        // becomes 3), then nullopt, which ends the loop.
        if (from > all.size())
            return std::nullopt;
        const qsizetype nul = all.indexOf('\0', from);
        const qsizetype to = nul < 0 ? all.size() : nul;
        const QByteArrayView record = all.sliced(from, to - from);
        from = to + 1;
        return record;
    };
    while (const std::optional<QByteArrayView> next = nextRecord()) {
        const QByteArrayView record = *next;
        if (record.isEmpty())
            continue;
        // The number passed to sliced() in each header branch is the length of the prefix tested
        // there, 14 here; the two have to change together.
        if (record.startsWith("# branch.head ")) {
            const QString rest = QString::fromUtf8(record.sliced(14));
            status.branch = rest == u"(detached)" ? std::nullopt : std::optional<QString>(rest);
        } else if (record.startsWith("# branch.oid ")) {
            const QString rest = QString::fromUtf8(record.sliced(13));
            if (rest == u"(initial)")
                status.noCommits = true;
            else
                status.headShort = rest.left(7);
        } else if (record.startsWith("# branch.upstream ")) {
            status.upstream = QString::fromUtf8(record.sliced(18));
        } else if (record.startsWith("# branch.ab ")) {
            const QString rest = QString::fromUtf8(record.sliced(12));
            const QStringList parts = rest.split(u' ', Qt::SkipEmptyParts);
            if (parts.size() != 2)
                continue;
            // mid(1) drops the sign: "+2 -3" becomes 2 ahead and 3 behind.
            status.ahead = decimalOrZero(QStringView(parts[0]).mid(1));
            status.behind = decimalOrZero(QStringView(parts[1]).mid(1));
        } else if (record.startsWith("1 ") || record.startsWith("2 ")) {
            const bool rename = record[0] == '2';
            // The path is the last field. A rename has one field more before it, the similarity
            // score.
            const int count = rename ? 10 : 9;
            const QList<QByteArrayView> fields = splitFields(record, count);
            if (fields.size() < count)
                continue;
            std::optional<QString> original;
            if (rename) {
                // With -z the old path follows as a record of its own. It is taken here, or the
                // main loop would read a file name as the next record.
                if (const std::optional<QByteArrayView> path = nextRecord())
                    original = QString::fromUtf8(*path);
            }
            // The first letter compares the index with HEAD, the second the working tree with the
            // index. "MM" adds a change to both lists, ".M" only to the unstaged one.
            const QByteArrayView xy = fields[1];
            const QByteArray raw = fields.last().toByteArray();
            if (!xy.isEmpty()) {
                if (const auto kind = columnKind(xy[0]))
                    status.staged.append(change(raw, original, *kind));
            }
            if (xy.size() > 1) {
                if (const auto kind = columnKind(xy[1]))
                    status.unstaged.append(change(raw, original, *kind));
            }
        } else if (record.startsWith("u ")) {
            // An unmerged entry carries modes and hashes for three stages, which makes eleven
            // fields with the path last.
            const QList<QByteArrayView> fields = splitFields(record, 11);
            if (fields.size() < 11)
                continue;
            status.conflicted.append(change(fields.last().toByteArray(), std::nullopt, Change::Kind::conflicted));
        } else if (record.startsWith("? ")) {
            status.unstaged.append(change(record.sliced(2).toByteArray(), std::nullopt, Change::Kind::untracked));
        }
    }
    return status;
}

QList<GitRepository::Commit> GitRepository::parseLog(const QByteArray& data)
{
    QList<Commit> out;
    const QString text = QString::fromUtf8(data);
    // log() asks for 0x1e after each commit and 0x1f between its fields. Git adds a line end after
    // each commit, which trimmed() takes off the start of the next piece.
    for (const QStringView piece : QStringView(text).split(QChar(0x1e), Qt::SkipEmptyParts)) {
        const QList<QStringView> fields = piece.trimmed().split(QChar(0x1f));
        if (fields.size() != 5)
            continue;
        bool ok = false;
        const double date = fields[3].toDouble(&ok);
        // A decimal number: no sign, no exponent, no spaces.
        bool digits = !fields[3].isEmpty();
        for (const QChar c : fields[3])
            digits = digits && (c.isDigit() || c == u'.');
        if (!ok || !digits)
            continue;
        out.append({fields[0].toString(), fields[1].toString(), fields[2].toString(), date, fields[4].toString()});
    }
    return out;
}

std::optional<GitRepository::BlameLine> GitRepository::parseBlame(const QByteArray& data)
{
    const QString text = QString::fromUtf8(data);
    const QList<QStringView> lines = nonEmptyLines(text);
    if (lines.isEmpty())
        return std::nullopt;
    // The first line begins with the commit's hash, followed by line numbers that are not needed
    // here.
    const QList<QStringView> words = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    BlameLine out;
    out.commit = words.first().toString();
    // The space in "author " keeps "author-mail" and "author-time" lines from being taken for the
    // name.
    for (const QStringView line : lines) {
        if (line.startsWith(u"author "))
            out.author = line.mid(7).toString();
        else if (line.startsWith(u"author-time ")) {
            bool ok = false;
            const qint64 seconds = line.mid(12).toLongLong(&ok);
            // Seconds since 1970; a time that cannot be read becomes 0 and the rest of the line's
            // data is kept.
            out.date = ok ? double(seconds) : 0;
        } else if (line.startsWith(u"summary "))
            out.summary = line.mid(8).toString();
    }
    return out;
}

// The fields come in the order branches() asks for: the mark of the current branch, the short
// name, the full ref name.
QList<GitRepository::Branch> GitRepository::parseBranches(const QByteArray& data)
{
    QList<Branch> out;
    for (const QByteArray& line : data.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\0');
        if (fields.size() != 3)
            continue;
        const QString name = QString::fromUtf8(fields[1]);
        // A remote's HEAD only points at another branch. Git may shorten it to "origin/HEAD" or to
        // plain "origin", so both are left out.
        if (name.endsWith(u"/HEAD") || name == u"origin" || name.isEmpty())
            continue;
        // Remote is judged by the full ref, since a local branch may have a slash in its name too.
        out.append({name, fields[2].startsWith("refs/remotes/"), fields[0] == "*"});
    }
    return out;
}

QList<GitRepository::Change> GitRepository::parseNameStatus(const QByteArray& data)
{
    QList<Change> out;
    QList<QByteArray> pieces;
    for (const QByteArray& piece : splitNul(data)) {
        // Without the empty piece after the last NUL, what remains is codes and paths in turn.
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    qsizetype i = 0;
    while (i + 1 < pieces.size()) {
        const QByteArray code = pieces[i].trimmed();
        const char letter = code.isEmpty() ? ' ' : code[0];
        // A rename or copy takes three pieces: "R100", the old path, the new path. The score after
        // the letter is ignored.
        if ((letter == 'R' || letter == 'C') && i + 2 < pieces.size()) {
            out.append(change(pieces[i + 2], QString::fromUtf8(pieces[i + 1]),
                              letter == 'R' ? Change::Kind::renamed : Change::Kind::copied));
            i += 3;
            continue;
        }
        Change::Kind kind = Change::Kind::modified;
        // A letter kindFromString() does not know leaves the kind at modified, so the file still
        // shows in the list.
        if (const auto known = kindFromString(QString(QLatin1Char(letter))))
            kind = *known;
        out.append(change(pieces[i + 1], std::nullopt, kind));
        i += 2;
    }
    return out;
}

QList<GitRepository::Stash> GitRepository::parseStashes(const QByteArray& data)
{
    QList<Stash> out;
    const QString text = QString::fromUtf8(data);
    for (const QStringView line : nonEmptyLines(text)) {
        Stash stash;
        // Git lists stashes from stash@{0} upwards, so the position in the list is the index that
        // stashRef() needs.
        stash.index = int(out.size());
        const qsizetype unit = line.indexOf(QChar(0x1f));
        // A line without the separator is all message. Its hash stays empty, and checkStash()
        // refuses such a stash.
        if (unit < 0) {
            stash.message = line.toString();
        } else {
            stash.hash = line.left(unit).toString();
            stash.message = line.mid(unit + 1).toString();
        }
        out.append(stash);
    }
    return out;
}

// Counts what a reader sees as characters, so a cut never splits a surrogate pair or a combined
// letter. The notice comes on top of the limit: "abcdef" at 3 gives "abc", a line end and the
// notice.
QString GitRepository::cutToLimit(const QString& text, int limit)
{
    if (text.size() <= limit)
        return text; // never more characters than code units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        position = next;
        ++count;
    }
    // The text can be longer than the limit in code units and still fit: two emoji of two units
    // each have size 4 but end exactly at a limit of 2.
    if (position >= text.size())
        return text;
    return text.left(position) + u'\n' + UIText::l(QStringLiteral("…（長いので省略）"));
}

} // namespace wexly
