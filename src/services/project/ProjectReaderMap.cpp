// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectReader.h"

#include "services/project/ProjectReaderText.h"
#include "services/project/TextCharacters.h"

#include <QtCore/QMap>

#include <algorithm>

namespace wexly::ProjectReader {

namespace {

// Writes a text map of a project for a model: folders with file counts and main kinds, then the
// symbols of the files richest in types, then the documents. One listing from listFiles() feeds
// all three parts, and files are read only for the symbol part, through readAdmitted() and
// outline(). The character budget governs the symbol lines and, with some slack, the document
// line; the folder part is held by its own limits and is written whatever the budget. Sorting with
// fixed tie-breaks keeps the result stable for an unchanged listing.
constexpr int folderLimit = 60;
constexpr int kindsPerFolder = 4;
constexpr int rootFilesShown = 20;
constexpr int candidateLimit = 1500;
constexpr int namesPerKind = 8;
constexpr int documentsShown = 30;
constexpr int documentSlack = 800;

// Groups by at most two folder levels: "x.cpp" gives ".", "a/x.cpp" gives "a", and both
// "a/b/x.cpp" and "a/b/c/x.cpp" give "a/b".
QString folderKey(const QString& path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() <= 1)
        return QStringLiteral(".");
    if (parts.size() == 2)
        return parts[0];
    return parts[0] + u'/' + parts[1];
}

bool isMarkdown(const QString& ext)
{
    return ext == u"md" || ext == u"markdown";
}

bool isDocument(const QString& ext)
{
    return isMarkdown(ext) || ext == u"txt" || ext == u"pdf" || ext == u"rst";
}

QString kindsOf(const QList<const FileEntry*>& group)
{
    // Kinds with equal counts in name order, so the same project always maps alike.
    QMap<QString, int> counts;
    for (const FileEntry* file : group)
        ++counts[file->ext];
    QList<std::pair<QString, int>> pairs;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        pairs.append({it.key(), it.value()});
    // Must be a stable sort to keep the map's name order among ties. Five "h", five "cpp" and one
    // "md" come out as cpp 5, h 5, md 1. Kinds after the fourth are dropped without a note.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList kinds;
    for (qsizetype i = 0; i < pairs.size() && i < kindsPerFolder; ++i)
        kinds.append((pairs[i].first.isEmpty() ? QStringLiteral("(なし)") : pairs[i].first) + u' '
                     + QString::number(pairs[i].second));
    return kinds.join(QStringLiteral("、"));
}

// Code point order: UTF-16 units of characters beyond the first plane sort after the rest.
bool codePointLess(const QString& a, const QString& b)
{
    // Moves surrogates up to 0xF800-0xFFFF and 0xE000-0xFFFF down to 0xD800-0xF7FF, so the two
    // ranges swap places without overlapping. U+FF5E weighs 0xF75E and sorts before U+1F600, whose
    // first unit 0xD83D weighs 0xF83D; plain unit order would reverse them.
    auto weight = [](char16_t u) -> int { return u >= 0xD800 && u <= 0xDFFF ? u + 0x2000 : (u >= 0xE000 ? u - 0x800 : u); };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return weight(a[i].unicode()) < weight(b[i].unicode());
    }
    return a.size() < b.size();
}

struct Outlined {
    QString path;
    QList<Symbol> symbols;
    qsizetype typeCount = 0;
};

} // namespace

QString map(const QString& root, const QStringList& excluded, int budget)
{
    const QList<ListedFile> listed = listFiles(root, excluded, walkLimit);
    QList<FileEntry> all;
    for (const ListedFile& file : listed)
        all.append(file.entry);
    if (all.isEmpty())
        return QStringLiteral("（ファイルがありません）");

    // Groups by key in name order; that order also breaks ties when folders compete.
    QMap<QString, QList<const FileEntry*>> groups;
    // The groups hold pointers into all, so all must not be changed from here on.
    for (const FileEntry& file : all)
        groups[folderKey(file.path)].append(&file);
    QStringList lines{QStringLiteral("フォルダ（ファイル数・主な種類）:")};

    QStringList keys = groups.keys();
    if (groups.size() > folderLimit) {
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const QString& a, const QString& b) { return groups[a].size() > groups[b].size(); });
        keys = keys.mid(0, folderLimit);
        // The root group is kept even when it is too small to make the cut, which can bring the
        // rows to 61.
        if (groups.contains(QStringLiteral(".")) && !keys.contains(QStringLiteral(".")))
            keys.append(QStringLiteral("."));
        // The 60 is written out in this text, so it has to change together with folderLimit.
        lines.append(QStringLiteral("（フォルダ ") + QString::number(groups.size())
                     + QStringLiteral(" のうち、ファイルの多い 60 まで）"));
    }
    // The order by size only chose which folders stay; the rows themselves are written in name
    // order.
    std::sort(keys.begin(), keys.end(), codePointLess);
    for (const QString& key : keys) {
        const QList<const FileEntry*>& group = groups[key];
        const QString name = key == u"." ? QStringLiteral("（直下）") : key + u'/';
        lines.append(QStringLiteral("- ") + name + u' ' + QString::number(group.size()) + u'（' + kindsOf(group) + u'）');
        if (key == u".") {
            QStringList paths;
            for (const FileEntry* file : group)
                paths.append(file->path);
            std::sort(paths.begin(), paths.end(), codePointLess);
            lines.append(QStringLiteral("  ") + paths.mid(0, rootFilesShown).join(u' '));
        }
    }

    lines.append(QString());
    lines.append(QStringLiteral("主なファイルの記号（型・関数・表・見出し）:"));
    // The folder part and both headings are charged first, so a large folder part leaves less room
    // for symbols.
    qsizetype used = TextCharacters::count(lines.join(u'\n'));

    QList<Outlined> kept;
    int candidates = 0;
    for (const ListedFile& candidate : listed) {
        const FileEntry& file = candidate.entry;
        // Markdown has outline rules too, but is left out here; such files appear in the document
        // line instead.
        if (!supportsOutline(file.ext) || file.size >= outlineSizeLimit || isMarkdown(file.ext))
            continue;
        // Counted before reading, so files that can't be read or have no symbols use up the limit
        // as well. Files past it are not part of the "left" count below.
        if (++candidates > candidateLimit)
            break;
        const std::optional<QString> text = readAdmitted(candidate, root, excluded, outlineSizeLimit);
        if (!text)
            continue;
        QList<Symbol> symbols = outline(*text, file.ext);
        if (symbols.isEmpty())
            continue;
        // Everything that isn't a function counts as a type here, SQL tables included.
        const qsizetype types = std::count_if(symbols.cbegin(), symbols.cend(), [](const Symbol& s) { return s.kind != u"func"; });
        kept.append(Outlined{file.path, std::move(symbols), types});
    }
    // Files with more types come first, then those with more symbols; full ties stay in walk
    // order. This order decides who gets the budget.
    std::stable_sort(kept.begin(), kept.end(), [](const Outlined& a, const Outlined& b) {
        if (a.typeCount != b.typeCount)
            return a.typeCount > b.typeCount;
        return a.symbols.size() > b.symbols.size();
    });

    int left = 0;
    for (const Outlined& file : kept) {
        QStringList types;
        QStringList funcs;
        for (const Symbol& symbol : file.symbols)
            (symbol.kind == u"func" ? funcs : types).append(symbol.name);
        QString line = QStringLiteral("- ") + file.path + QStringLiteral(": ")
            + (types.mid(0, namesPerKind) + funcs.mid(0, namesPerKind)).join(QStringLiteral(", "));
        if (types.size() + funcs.size() > 2 * namesPerKind)
            line += QStringLiteral(" …");
        const qsizetype length = TextCharacters::count(line);
        // A line that doesn't fit is counted in left and the loop goes on, so a shorter line
        // further down can still get in. With 50 characters free, a line of 70 is passed over and
        // a later one of 40 is written. The added 1 pays for the line break.
        if (used + length <= budget) {
            lines.append(line);
            used += length + 1;
        } else {
            ++left;
        }
    }
    if (left > 0)
        lines.append(QStringLiteral("（ほか ") + QString::number(left) + QStringLiteral(" ファイル。search_text / find_symbols で探せる）"));

    QStringList documents;
    for (const FileEntry& file : all) {
        if (isDocument(file.ext))
            documents.append(file.path);
    }
    std::sort(documents.begin(), documents.end(), codePointLess);
    if (!documents.isEmpty()) {
        QString doc = QStringLiteral("文書: ") + documents.mid(0, documentsShown).join(u' ');
        if (documents.size() > documentsShown)
            doc += QStringLiteral(" …（ほか ") + QString::number(documents.size() - documentsShown) + u'）';
        // The document line goes in whole or not at all. With a budget of 4000 it may bring the
        // total to 4800.
        if (used + TextCharacters::count(doc) <= qsizetype(budget) + documentSlack) {
            lines.append(QString());
            lines.append(doc);
        }
    }
    return lines.join(u'\n');
}

} // namespace wexly::ProjectReader
