// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectReader.h"

#include "services/project/AIExclusion.h"
#include "services/project/ProjectReaderText.h"
#include "services/project/TextCharacters.h"
#include "services/search/ProjectSearch.h"

namespace wexly::ProjectReader {

namespace {

constexpr int linesPerFile = 8;
constexpr qsizetype lineCharacters = 200;

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text[start]))
        ++start;
    while (end > start && isHorizontalSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

const QString moreToSearch = QStringLiteral("（ほかにもあります。語を絞るか path で絞る）");
const QString stoppedEarly =
    QStringLiteral("\n（検索は途中で止まりました。照合に時間のかかる行が多く、探していないファイルがあります。パターンを簡単にするか path で絞る）");

} // namespace

QString search(const QString& root, const QStringList& excluded, const QString& query, bool regex, bool caseSensitive,
               const std::optional<QString>& pathFilter, const QHash<QString, QString>& unsaved, int limit,
               const Cancelled& cancelled)
{
    const ProjectSearch::Options options{caseSensitive, false, regex};
    if (!ProjectSearch::makeRegex(query, options))
        return QStringLiteral("検索語が不正です");

    // Refused files are left out during the walk, so they neither use up the search's stop
    // nor get read, and folders the rules hide are not entered. The routine's paths are
    // already resolved against the canonical root, so the AI path check needs no file-system
    // access here: a path outside the root comes back absolute and is refused.
    const QStringList patterns = AIExclusion::builtIn() + excluded;
    const QString filter = pathFilter.value_or(QString());
    const ProjectSearch::Admit admit = [&](const QString& path, bool isFolder) {
        if (isFolder)
            return !AIExclusion::isExcluded(path, patterns);
        if (path.startsWith(u'/') || path.startsWith(u'~') || AIExclusion::isExcluded(path, patterns))
            return false;
        return filter.isEmpty() || path.contains(filter);
    };
    const ProjectSearch::Result result = ProjectSearch::search(query, options, root, unsaved, cancelled, admit);

    int shownFiles = 0;
    int shownLines = 0;
    bool noted = false;
    QStringList out;
    for (const ProjectSearch::FileMatches& file : result.files) {
        ++shownFiles;
        out.append(file.path);
        for (qsizetype i = 0; i < file.matches.size() && i < linesPerFile; ++i) {
            const ProjectSearch::Match& match = file.matches[i];
            QString text = match.text;
            if (const std::optional<QString> head = TextCharacters::cut(text, lineCharacters))
                text = *head + u'…';
            out.append(QStringLiteral("  ") + QString::number(match.line) + QStringLiteral(": ") + trimmedHorizontally(text));
            ++shownLines;
        }
        if (file.matches.size() > linesPerFile)
            out.append(QStringLiteral("  …（このファイルでほか ") + QString::number(file.matches.size() - linesPerFile)
                       + QStringLiteral(" 件）"));
        if (shownLines >= limit) {
            out.append(moreToSearch);
            noted = true;
            break;
        }
    }
    // Nothing found before the search stopped is not "nothing there": the agent is told.
    if (shownFiles == 0)
        return QStringLiteral("見つかりません: ") + query + (result.truncated ? stoppedEarly : QString());
    // The routine stopped early: more may lie beyond what it saw, even below the limit.
    if (result.truncated && !noted)
        out.append(moreToSearch);
    return QString::number(shownFiles) + QStringLiteral(" ファイル\n") + out.join(u'\n');
}

QString findSymbols(const QString& root, const QStringList& excluded, const QString& query, int limit)
{
    const QString q = query.toLower();
    QStringList results;
    for (const ListedFile& file : listFiles(root, excluded, walkLimit)) {
        const FileEntry& entry = file.entry;
        if (!supportsOutline(entry.ext) || entry.size >= outlineSizeLimit)
            continue;
        const std::optional<QString> text = readAdmitted(file, root, excluded, outlineSizeLimit);
        if (!text)
            continue;
        for (const Symbol& symbol : outline(*text, entry.ext)) {
            if (!symbol.name.toLower().contains(q))
                continue;
            results.append(entry.path + u':' + QString::number(symbol.line) + u' ' + symbol.kind + u' ' + symbol.name);
            if (results.size() == limit)
                return results.join(u'\n') + QStringLiteral("\n（ほかにもあります。語を絞る）");
        }
    }
    if (results.isEmpty())
        return QStringLiteral("見つかりません: ") + query;
    return results.join(u'\n');
}

} // namespace wexly::ProjectReader
