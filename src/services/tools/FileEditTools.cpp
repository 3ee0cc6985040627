// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/FileEditTools.h"

#include "domain/core/Uuid.h"
#include "services/project/AIExclusion.h"
#include "services/tools/BoardToolHost.h"
#include "services/tools/ToolSchema.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <cerrno>
#include <unistd.h>

namespace wexly::FileEditTools {

namespace {

// Larger files are not proposed for rewriting in one piece.
constexpr qint64 textLimit = 16 * 1024 * 1024;
// No proposed text is larger than this in memory.
constexpr qint64 editLimit = qint64(256) * 1024 * 1024;

// Wraps the refusal so that a plain return in propose converts to the error side of Expected. The
// text is what the model reads, so the messages below also tell it what to do next.
Unexpected<ProposalError> refuse(QString text) { return unexpected(ProposalError{std::move(text)}); }

// Separator_Space takes in the full-width space U+3000 and the no-break space as well as the
// ordinary one. Line breaks are not in that category, so they stay part of a path.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || (c.category() == QChar::Separator_Space); }

// The text of a regular file that reads as UTF-8; empty when it exists but does not read;
// nothing when it is missing or lies outside (judged by the file opened, not by its name).
std::optional<QString> fileText(const QString& path, const BoardToolHost& host)
{
    using Kind = AIExclusion::OpenRefusal::Kind;
    // A missing file and one outside the project both come back as nothing. Any other refusal
    // comes back as an empty text, which tells the caller that something is already there under
    // that name.
    const auto opened = AIExclusion::openAllowed(path, host.projectRoot(), host.excludedPatterns());
    if (!opened)
        return opened.error().kind == Kind::outside || opened.error().kind == Kind::missing ? std::nullopt
                                                                                             : std::optional<QString>(QString());
    if (opened->info.st_size > textLimit)
        return QString();
    const int fd = opened->fd.get();
    QByteArray bytes;
    char buffer[65536];
    while (true) {
        // read may deliver less than a full buffer, so the loop goes on until it returns 0. A call
        // interrupted by a signal (EINTR) is simply repeated, while any other error discards what
        // was gathered.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return QString();
        }
        if (got == 0)
            break;
        // The size is checked again while reading because the file can grow after st_size was
        // taken. A file of exactly 16 MiB still passes.
        if (bytes.size() + got > textLimit)
            return QString();
        bytes.append(buffer, got);
    }
    // Stateless makes a character that is broken off at the end of the bytes count as an error
    // instead of being held back for a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString();
    return text;
}

} // namespace

// The descriptions and refusal texts are the model's only guide here, so a rule changed in propose
// has to be changed here as well. replace_all is left out of the required list because propose
// treats its absence as false.
QList<ToolDefinition> definitions()
{
    using ToolSchema::property;
    const QString string = QStringLiteral("string");
    return {
        {QStringLiteral("edit_file"),
         QStringLiteral("ファイルの一か所を置き換える（相対パス）。old_string "
                        "はファイルの中で一つに決まるように、前後の行も含めて書く（空白・字下げもそのまま）。すべて置き換えるときだけ "
                        "replace_all: true。エディタで保存していない変更も含めた、今の中身に対して行う。"),
         ToolSchema::object({{QStringLiteral("path"), property(string)},
                             {QStringLiteral("old_string"),
                              property(string, QStringLiteral("置き換える前の文（今の中身にそのまま含まれるもの）"))},
                             {QStringLiteral("new_string"), property(string, QStringLiteral("置き換えた後の文"))},
                             {QStringLiteral("replace_all"),
                              property(QStringLiteral("boolean"), QStringLiteral("見つかったものをすべて置き換える"))}},
                            {QStringLiteral("path"), QStringLiteral("old_string"), QStringLiteral("new_string")})},
        {QStringLiteral("write_file"),
         QStringLiteral("ファイルを新しく作る、または全体を書き直す（相対パス。途中のフォルダも作る）。すでにあるファイルを書き直すときは、先に "
                        "read_file で今の中身を読む。一部だけ直すなら edit_file を使う。"),
         ToolSchema::object({{QStringLiteral("path"), property(string)},
                             {QStringLiteral("content"), property(string, QStringLiteral("ファイル全体の中身"))}},
                            {QStringLiteral("path"), QStringLiteral("content")})},
    };
}

// Has to agree with the names in definitions() and with the branches in propose, which refuses any
// other name.
const QSet<QString>& names()
{
    static const QSet<QString> set{QStringLiteral("write_file"), QStringLiteral("edit_file")};
    return set;
}

// Brings different spellings of a path to one form: " ./src//a.cpp " becomes "src/a.cpp". Blanks
// go first, since a leading one would hide the "./", "/" or "~" tested afterwards. "./" alone ends
// up empty and gives nothing, and "a/./b" is refused rather than shortened.
std::optional<QString> normalized(const QString& path)
{
    qsizetype begin = 0, end = path.size();
    while (begin < end && isBlank(path[begin]))
        ++begin;
    while (end > begin && isBlank(path[end - 1]))
        --end;
    QString text = path.mid(begin, end - begin);
    while (text.startsWith(QStringLiteral("./")))
        text.remove(0, 2);
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('~')))
        return std::nullopt;
    const QStringList pieces = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces)
        if (piece == u".." || piece == u".")
            return std::nullopt;
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(QLatin1Char('/'));
}

// The path is judged before the editor is asked, so an excluded path gives nothing even when the
// editor holds text for it. Unsaved text wins over the file, and an editor emptied by the user
// counts as an empty text, not as absent.
std::optional<QString> currentText(const QString& path, const BoardToolHost& host)
{
    const std::optional<QString> url = AIExclusion::allowedURL(path, host.projectRoot(), host.excludedPatterns());
    if (!url)
        return std::nullopt;
    if (std::optional<QString> unsaved = host.unsavedText(path))
        return unsaved;
    return fileText(path, host);
}

// Checks run from the path to the tool's own arguments, and the first failure is returned. A
// change is filled in only after they all pass; its before and after texts are both complete, so
// whoever writes it needs no second look at the input.
Expected<FileChange, ProposalError> propose(const QString& name, const JSONValue& input, const BoardToolHost& host,
                                            const QSet<QString>& reads)
{
    const JSONValue* pathValue = input.find(u"path");
    const std::optional<QString> path =
        pathValue && pathValue->isString() ? normalized(pathValue->string()) : std::nullopt;
    if (!path)
        return refuse(QStringLiteral("path が不正です（プロジェクトからの相対パスで）"));
    // Compares the whole name or the name with its slash, so ".gitignore" stays writable while
    // ".git" and ".git/config" do not. This relies on normalized having removed any leading "./"
    // and doubled slashes.
    if (*path == u".git" || *path == u".tessary" || path->startsWith(QStringLiteral(".git/")) ||
        path->startsWith(QStringLiteral(".tessary/")))
        return refuse(*path + QStringLiteral(" は書けない場所です"));
    if (!AIExclusion::allowedURL(*path, host.projectRoot(), host.excludedPatterns()))
        return refuse(*path + QStringLiteral("  は AI から除外されているため書き込めません"));
    // Nothing here means a new file; an empty text means one that exists but is empty or
    // unreadable. The two branches below depend on that difference.
    const std::optional<QString> current = currentText(*path, host);
    FileChange change;
    if (name == u"write_file") {
        const JSONValue* content = input.find(u"content");
        if (!content || !content->isString())
            return refuse(QStringLiteral("content がありません"));
        if (current) {
            // reads is searched with the normalized path, so its entries must be spelled the same
            // way: "./a.txt" in the call is looked up as "a.txt". A new file needs no earlier
            // read.
            if (!reads.contains(*path))
                return refuse(*path + QStringLiteral(" はすでにあります。書き直す前に read_file で今の中身を読んでください（一部だけ直すなら "
                                                     "edit_file）"));
            if (content->string() == *current)
                return refuse(*path + QStringLiteral(" の中身は変わりません"));
        }
        change.before = current;
        change.after = content->string();
    } else if (name == u"edit_file") {
        if (!current)
            return refuse(*path + QStringLiteral(" がありません。新しく作るなら write_file を使ってください"));
        const JSONValue* oldValue = input.find(u"old_string");
        // The empty text has to be refused before the count below: it would match everywhere and
        // move the search on by 0, so the loop would not end.
        if (!oldValue || !oldValue->isString() || oldValue->string().isEmpty())
            return refuse(QStringLiteral("old_string が空です"));
        const QString& oldText = oldValue->string();
        const JSONValue* newValue = input.find(u"new_string");
        // A missing or non-string new_string counts as empty, and the edit then deletes the match.
        const QString newText = newValue && newValue->isString() ? newValue->string() : QString();
        if (oldText == newText)
            return refuse(QStringLiteral("old_string と new_string が同じです"));
        qsizetype occurrences = 0; // non-overlapping, from the start
        // Steps past each match by its full length, as QString::replace does, so the count equals
        // the number of replacements: "aa" is found twice in "aaaa" and once in "aaa".
        for (qsizetype at = current->indexOf(oldText); at >= 0; at = current->indexOf(oldText, at + oldText.size()))
            ++occurrences;
        if (occurrences == 0)
            return refuse(*path + QStringLiteral(" に old_string が見つかりません。read_file "
                                                 "で今の中身を読み、空白や字下げも含めてそのまま書いてください"));
        const JSONValue* all = input.find(u"replace_all");
        QString after = *current;
        if (all && all->isBool() && all->boolean()) {
            // One letter replaced by a long text everywhere could otherwise exhaust memory.
            const double units = double(current->size()) + double(occurrences) * double(newText.size() - oldText.size());
            // A QString holds two bytes per unit, hence the factor 2. For 1,000,000 units of "a",
            // each replaced by 200 units, the result is 1,000,000 + 1,000,000 × 199 = 200,000,000
            // units or 400,000,000 bytes, above the limit of 268,435,456, so it is refused before
            // anything is allocated.
            if (units * 2 > double(editLimit))
                return refuse(*path + QStringLiteral(" は置き換えると 256 MiB を超えるため書き換えられません"));
            after.replace(oldText, newText);
        } else if (occurrences == 1) {
            after.replace(after.indexOf(oldText), oldText.size(), newText);
        } else {
            return refuse(*path + QStringLiteral(" に old_string が ") + QString::number(occurrences) +
                          QStringLiteral(" か所あります。前後の行も含めて一か所に決まるようにするか、すべてなら replace_all: true "
                                         "にしてください"));
        }
        change.before = current;
        change.after = after;
    } else {
        return refuse(QStringLiteral("未知の道具: ") + name);
    }
    change.id = newUuid();
    change.path = *path;
    // A new file is counted against an empty text, so its lines are counted as added.
    const FileChange::Counts counts = FileChange::count(change.before.value_or(QString()), change.after);
    change.added = counts.added;
    change.removed = counts.removed;
    return change;
}

QString resultText(const FileChange& change)
{
    // Whether before is set decides the wording, not whether it is empty: filling an existing
    // empty file is still reported as a rewrite.
    if (change.before)
        return change.path + QStringLiteral(" を書き換えました（+") + QString::number(change.added) +
               QStringLiteral(" \u2212") + QString::number(change.removed) + QStringLiteral(" 行）");
    return change.path + QStringLiteral(" を作りました（") + QString::number(change.added) + QStringLiteral(" 行）");
}

} // namespace wexly::FileEditTools
