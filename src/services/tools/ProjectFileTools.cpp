// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/BoardTools.h"

#include "domain/project/AIExclusionRules.h"
#include "domain/session/SessionText.h"
#include "services/platform/BlockingWork.h"
#include "services/project/AIExclusion.h"
#include "services/project/FileTree.h"
#include "services/project/ProjectReader.h"
#include "services/tools/BoardToolHost.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QRunnable>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::BoardTools {

namespace {

// FileWalk stops at the 300th match, so listFiles returns at most that many paths.
constexpr qsizetype listLimit = 300;
// A file body is read up to this many bytes; the model is told where it stopped.
constexpr qint64 readLimit = 16 * 1024 * 1024;
// A longer search pattern is refused as one that does not compile.
constexpr qsizetype patternLimit = 64 * 1024;

// The values are positional and have to follow the declaration of Outcome. The tools below return
// this before adding a row, so a failed call shows no action.
Outcome failure(QString text) { return Outcome{std::move(text), true, {}, std::nullopt, std::nullopt}; }

// The path is attached after make because only some rows belong to one file; searches and listings
// leave it unset.
ActionRow row(ActionRow::Kind kind, QString text, std::optional<QString> path = std::nullopt)
{
    ActionRow out = ActionRow::make(kind, std::move(text));
    out.path = std::move(path);
    return out;
}

// A missing key and a value of another type look the same to the caller. An empty string is passed
// through, so callers that need text test for that themselves.
std::optional<QString> stringArgument(const JSONValue& input, QStringView key)
{
    const JSONValue* value = input.find(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->string();
}

// Only a JSON true turns an option on; the string "true" or the number 1 leaves it off.
bool flag(const JSONValue& input, QStringView key)
{
    const JSONValue* value = input.find(key);
    return value && value->isBool() && value->boolean();
}

// Line numbers saturate well inside qint64, so start + limit never overflows.
std::optional<qint64> lineArgument(const JSONValue& input, QStringView key)
{
    const std::optional<double> value = BoardTools::number(input.find(key));
    // A value of 1e15 or more in size counts as not given, which also keeps the cast below within
    // qint64. Fractions are cut toward zero: 12.9 gives 12.
    if (!value || std::abs(*value) >= 1e15)
        return std::nullopt;
    return qint64(std::trunc(*value));
}

// When cut is set, text ends at the last line break within the limit, so its line count describes
// the part that was read and not the whole file.
struct FileText {
    QString text;
    bool cut = false; // the file goes on past the read limit
};

// The opened file's bytes, valid UTF-8 only.
std::optional<FileText> readText(int fd, qint64 claimed)
{
    QByteArray bytes;
    // The claimed size only saves reallocations. It is clamped so that a huge or odd value
    // reserves no more than the limit, and the loop reads to the real end whatever was claimed.
    bytes.reserve(qsizetype(std::clamp<qint64>(claimed, 0, readLimit)));
    char buffer[65536];
    bool cut = false;
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        // With full buffers, 256 reads of 65,536 bytes reach exactly 16 MiB. A file that ends
        // there gets 0 from the next read and is not cut; one more byte brings the code here,
        // where 0 bytes are appended and cut is set.
        if (bytes.size() + got > readLimit) {
            bytes.append(buffer, qsizetype(readLimit - bytes.size()));
            cut = true;
            break;
        }
        bytes.append(buffer, got);
    }
    if (cut) {
        // Ends at the last whole line, so that no character is split.
        const qsizetype lastBreak = bytes.lastIndexOf('\n');
        // The final line break is dropped too, so no empty last line is counted. Without any break
        // in the first 16 MiB nothing is kept, and the result is an empty text marked as cut.
        bytes.truncate(lastBreak >= 0 ? lastBreak : 0);
    }
    // Because of Stateless, an incomplete character at the end is an error. The cut above has to
    // come first, or a valid file split inside a character would be rejected.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return FileText{std::move(text), cut};
}

// Takes the text from the editor's unsaved copy or from disk, then answers with an outline or an
// excerpt. It works from the context alone and asks the host nothing.
Outcome readFile(const JSONValue& input, const FileToolContext& context)
{
    const std::optional<QString> path = stringArgument(input, u"path");
    if (!path || path->contains(QStringLiteral("..")))
        return failure(QStringLiteral("path が不正です"));
    if (AIExclusion::isExcluded(*path, context.excluded))
        return failure(QStringLiteral("このパスは AI から除外されています: ") + *path);
    const QString outside = *path + QStringLiteral(" はプロジェクトの外を指しています（シンボリックリンク）。読み書きできません");
    FileText file;
    QString unsavedNote;
    // The key is the path exactly as the model wrote it, which is how the FileToolContext
    // constructor stored it. The path is still judged by allowedURL, although no file is opened
    // here.
    if (const auto it = context.unsaved.constFind(*path); it != context.unsaved.cend()) {
        if (!AIExclusion::allowedURL(*path, context.root, context.excluded))
            return failure(outside);
        file.text = it.value();
        unsavedNote = QStringLiteral("\n（エディタの未保存の変更を含む。ディスク上のファイルとは異なる）");
    } else {
        // Judged by the file that was opened, never by a second look at the name.
        const auto opened = AIExclusion::openAllowed(*path, context.root, context.excluded);
        if (!opened && opened.error().kind == AIExclusion::OpenRefusal::Kind::outside)
            return failure(outside);
        // opened owns the descriptor and has to outlive readText, which only borrows it.
        std::optional<FileText> read = opened ? readText(opened->fd.get(), opened->info.st_size) : std::nullopt;
        // Covers a refused open other than an outside one, a read error and bytes that are not
        // valid UTF-8; the model gets the same message for each.
        if (!read)
            return failure(QStringLiteral("読めません: ") + *path);
        file = std::move(*read);
    }
    Outcome outcome;
    // An outline returns before the line arguments are looked at, so from_line, to_line and
    // max_lines have no effect with it.
    if (flag(input, u"outline")) {
        const QList<ProjectReader::Symbol> symbols =
            ProjectReader::outline(file.text, QFileInfo(*path).suffix().toLower());
        QStringList lines;
        for (const ProjectReader::Symbol& symbol : symbols)
            lines.append(QString::number(symbol.line) + QLatin1Char(' ') + symbol.kind + QLatin1Char(' ') + symbol.name);
        const QString list = lines.isEmpty() ? QStringLiteral("（記号が見つからない。from_line / to_line で読む）")
                                             : lines.join(QLatin1Char('\n'));
        // Lines are counted as breaks plus one, so "a\nb" has 2 lines and "a\n" has 2 as well.
        outcome.result = *path + QStringLiteral("（") + QString::number(file.text.count(QLatin1Char('\n')) + 1) +
                         QStringLiteral(" 行）の記号:\n") + list + unsavedNote;
        outcome.actions.append(row(ActionRow::Kind::read, SessionText::localized("%@ の見出しを読む", {*path}), *path));
        return outcome;
    }
    const std::optional<qint64> from = lineArgument(input, u"from_line");
    const std::optional<qint64> to = lineArgument(input, u"to_line");
    // An explicit range gets a default of 2000 lines, while an open one, with one end or none
    // given, gets 400. A max_lines from the model replaces either default.
    const qint64 limit = lineArgument(input, u"max_lines").value_or(from && to ? 2000 : 400);
    const ProjectReader::Excerpt excerpt = ProjectReader::read(file.text, from, to, limit);
    const bool partial = excerpt.shownFirst > 1 || excerpt.shownLast < excerpt.total;
    QString note;
    // The cut has to be tested first: total then counts only the lines that were read, and the
    // note must appear even when all of those are shown.
    if (file.cut)
        note = QStringLiteral("\n…（ファイルが大きいので先頭 16 MiB の ") + QString::number(excerpt.total) +
               QStringLiteral(" 行だけ読めます。") + QString::number(excerpt.shownFirst) + QStringLiteral("〜") +
               QString::number(excerpt.shownLast) + QStringLiteral(" 行。続きは from_line で）");
    else if (partial)
        note = QStringLiteral("\n…（") + QString::number(excerpt.total) + QStringLiteral(" 行中 ") +
               QString::number(excerpt.shownFirst) + QStringLiteral("〜") + QString::number(excerpt.shownLast) +
               QStringLiteral(" 行。続きは from_line で）");
    outcome.result = excerpt.body + note + unsavedNote;
    outcome.actions.append(row(ActionRow::Kind::read,
                               partial ? SessionText::localized("%@ の %lld〜%lld 行を読む",
                                                                {*path, QString::number(excerpt.shownFirst),
                                                                 QString::number(excerpt.shownLast)})
                                       : SessionText::localized("%@ を読む", {*path}),
                               *path));
    return outcome;
}

// Passes the unsaved editor texts along with the root and the exclusions. An overlong query is
// answered with an ordinary result instead of a failure, so the search row is still added for it.
Outcome searchText(const JSONValue& input, const FileToolContext& context)
{
    const std::optional<QString> query = stringArgument(input, u"query");
    if (!query || query->isEmpty())
        return failure(QStringLiteral("query が空です"));
    Outcome outcome;
    if (query->size() > patternLimit) {
        outcome.result = QStringLiteral("検索語が不正です");
    } else {
        // An empty path filter means the same as none.
        std::optional<QString> filter = stringArgument(input, u"path");
        if (filter && filter->isEmpty())
            filter.reset();
        outcome.result = ProjectReader::search(context.root, context.excluded, *query, flag(input, u"regex"),
                                               flag(input, u"case_sensitive"), filter, context.unsavedByAbsolutePath, 80);
    }
    outcome.actions.append(row(ActionRow::Kind::search, SessionText::localized("「%@」を探す", {*query})));
    return outcome;
}

// Works from the root, the exclusions and the query; unlike searchText it hands over no unsaved
// texts.
Outcome findSymbols(const JSONValue& input, const FileToolContext& context)
{
    const std::optional<QString> query = stringArgument(input, u"query");
    if (!query || query->isEmpty())
        return failure(QStringLiteral("query が空です"));
    Outcome outcome;
    outcome.result = ProjectReader::findSymbols(context.root, context.excluded, *query, 60);
    outcome.actions.append(row(ActionRow::Kind::search, SessionText::localized("名前「%@」を探す", {*query})));
    return outcome;
}

// Depth first in the order the file system gives; folder links are never entered.
struct FileWalk {
    // Needs to be canonical and without a slash at its end, since relative paths are made by
    // cutting it off: with root "/p", "/p/src/a.cpp" loses 3 characters and becomes "src/a.cpp".
    QString root;
    QStringList patterns;
    // The caller lower-cases it, because walk lower-cases only the path it compares with.
    std::optional<QString> query; // lower-cased
    QStringList found;

    // False means that the list is full, and each level passes it up at once so that the whole
    // walk ends. True means that this folder is done, also when it lies too deep to be entered,
    // and the walk goes on with its neighbours.
    bool walk(const QString& folder, int depth)
    {
        if (depth > 64)
            return true;
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            // Applies to folders as well as files, so a name starting with a dot hides everything
            // below it.
            if (name.startsWith(QLatin1Char('.')) || FileTree::hidden().contains(name))
                continue;
            const QString path = entry.filePath();
            const QString relative = path.startsWith(root + QLatin1Char('/')) ? path.mid(root.size() + 1) : path;
            // isDir follows links, so a link to a folder has to be told apart here. Entering one
            // could lead back to a parent and go round in circles.
            const bool isFolder = entry.isDir() && !entry.isSymLink();
            if (isFolder) {
                if (!walk(path, depth + 1))
                    return false;
                continue;
            }
            if (entry.isDir())
                continue; // a link to a folder
            // Exclusion is judged file by file on the relative path; folders are entered without
            // this test.
            if (AIExclusion::isExcluded(relative, patterns))
                continue;
            // The query is compared with the whole relative path, not only the file name: "src"
            // matches "src/a.cpp".
            if (query && !relative.toLower().contains(*query))
                continue;
            found.append(relative);
            if (found.size() >= listLimit)
                return false;
        }
        return true;
    }
};

} // namespace

// These are the names runFileTool accepts, and the two have to change together. listFiles is not
// among them; it takes the host directly.
const QSet<QString>& fileToolNames()
{
    static const QSet<QString> names{QStringLiteral("read_file"), QStringLiteral("search_text"),
                                     QStringLiteral("find_symbols")};
    return names;
}

// Gathers from the host what the tools need, before any work starts, so that runFileTool can do
// without it. Editor texts are fetched only for the tool that uses them: one for read_file, all of
// them for search_text.
FileToolContext::FileToolContext(const BoardToolHost& host, const QString& name, const JSONValue& input)
    : root(host.projectRoot()), excluded(host.excludedPatterns())
{
    if (name == u"read_file")
        if (const JSONValue* path = input.find(u"path"); path && path->isString())
            if (const std::optional<QString> text = host.unsavedText(path->string()))
                unsaved.insert(path->string(), *text);
    if (name == u"search_text")
        unsavedByAbsolutePath = host.allUnsavedTexts();
}

Outcome runFileTool(const QString& name, const JSONValue& rawInput, const FileToolContext& context)
{
    // Input that is not an object is treated as an empty one, so the tool answers with its usual
    // message about the missing argument.
    const JSONValue input = rawInput.isObject() ? rawInput : JSONValue(JSONObject{});
    if (name == u"read_file")
        return readFile(input, context);
    if (name == u"search_text")
        return searchText(input, context);
    if (name == u"find_symbols")
        return findSymbols(input, context);
    return failure(QStringLiteral("未知のツール: ") + name);
}

// Builds the context on the calling thread, hands the file work to BlockingWork and delivers the
// outcome through receiver. If receiver is null or already destroyed, done is not called, so a
// caller must not count on it for cleanup.
void executeFileTool(const QString& name, const JSONValue& input, const BoardToolHost& host, QObject* receiver,
                     std::function<void(Outcome)> done)
{
    const FileToolContext context(host, name, input);
    QPointer<QObject> guard(receiver);
    // Name, input and context are captured by value because the caller's references may be gone
    // when the work runs. mutable is needed to move done onward.
    BlockingWork::start([name, input, context, guard, done = std::move(done)]() mutable {
        Outcome outcome = runFileTool(name, input, context);
        if (!guard)
            return;
        // Queued, so done runs from the event loop of the receiver's thread and not inside the
        // work itself. The guard is tested again there, since time passes between posting and
        // running.
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, outcome = std::move(outcome), done = std::move(done)]() mutable {
                if (guard)
                    done(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

// Walks the tree directly within the call, unlike the tools that go through executeFileTool.
Outcome listFiles(const JSONValue& input, BoardToolHost& host)
{
    const JSONValue* queryValue = input.find(u"query");
    const std::optional<QString> query =
        queryValue && queryValue->isString() ? std::optional<QString>(queryValue->string()) : std::nullopt;
    // The root is made canonical so that the prefix cut in walk fits the entry paths. The built-in
    // exclusions are added to the host's here.
    FileWalk walk{FileTree::canonicalPath(host.projectRoot()), AIExclusion::builtIn() + host.excludedPatterns(),
                  query ? std::optional<QString>(query->toLower()) : std::nullopt, {}};
    // Without a usable root nothing is walked, and the answer is the same as for a project with no
    // matching files.
    if (!walk.root.isEmpty() && QFileInfo(walk.root).isDir())
        walk.walk(walk.root, 0);
    Outcome outcome;
    const QString count = QString::number(walk.found.size());
    // Only a search by name explains an empty result; a plain listing of an empty project returns
    // an empty text.
    if (walk.found.isEmpty() && query)
        outcome.result = QStringLiteral("名前に「") + *query + QStringLiteral("」を含むファイルはありません。中身の言葉で探すなら search_text");
    else
        outcome.result = walk.found.join(QLatin1Char('\n'));
    outcome.actions.append(row(ActionRow::Kind::read,
                               query ? SessionText::localized("名前に「%@」を含むファイルを探す（%lld 件）", {*query, count})
                                     : SessionText::localized("ファイルの一覧を見る（%lld 件）", {count})));
    return outcome;
}

} // namespace wexly::BoardTools
