// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/ProjectFacts.h"

#include "domain/core/EnumNames.h"

#include <QtCore/QList>

#include <algorithm>
#include <utility>

namespace wexly {

// Judges a project from file and folder names alone, without opening a file. A walk feeds names to
// the tally, which checks them against the shared tables and raises counters; facts() then turns
// the counters into languages, flags and totals. The questions and the summary at the top work on
// those finished facts. The tables are built on first use and hold lower-case names, so whatever
// is looked up in them must be lower-cased first.
bool ProjectFacts::isEmpty() const
{
    return !(hasCode() || hasDocs || hasResearch || hasHumanNotes || hasSelection);
}

// True when more than two documents outnumber the code files, or when there is research and no
// code. Three documents and two code files qualify; three and three do not, and neither do two
// documents alone.
bool ProjectFacts::notesHeavy() const
{
    return (documentFiles > 2 && codeFiles < documentFiles) || (hasResearch && !hasCode());
}

QStringList ProjectFacts::seenSummary() const
{
    QStringList out = languages.mid(0, 3);
    if (hasUI)
        out.append(localizedText("画面"));
    if (hasDatabase)
        out.append(localizedText("データベース"));
    if (documentFiles > 0) {
        QString text = localizedText("文書 %lld");
        // The number is put in by hand: 4 is the length of "%lld". A translation that lacks the
        // placeholder is shown as it stands. With 12 documents the untranslated text becomes "文書
        // 12".
        const qsizetype at = text.indexOf(QStringLiteral("%lld"));
        if (at >= 0)
            text.replace(at, 4, QString::number(documentFiles));
        out.append(text);
    }
    if (hasResearch)
        out.append(localizedText("研究の材料"));
    // Uncommitted changes show only as part of the Git entry, so isDirty without hasGit adds
    // nothing.
    if (hasGit)
        out.append(isDirty ? localizedText("Git（変更あり）") : QStringLiteral("Git"));
    if (hasHumanNotes)
        out.append(localizedText("ボードのメモ"));
    return out;
}

size_t qHash(const ProjectFacts& facts, size_t seed) noexcept
{
    return qHashMulti(seed, facts.languages, facts.hasDocs, facts.hasUI, facts.hasDatabase, facts.hasResearch,
                      facts.hasGit, facts.isDirty, facts.hasHumanNotes, facts.hasSelection, facts.hasKey,
                      facts.codeFiles, facts.documentFiles);
}

namespace {

QSet<QString> nameSet(std::initializer_list<const char*> names)
{
    QSet<QString> out;
    for (const char* name : names)
        out.insert(QString::fromLatin1(name));
    return out;
}

// The text after the last dot of a name, lower-cased; empty when there is no dot.
QString lowerExtension(const QString& name)
{
    // "a.tar.gz" gives "gz", ".env" gives "env", and a name ending in a dot gives an empty text,
    // which matches no table.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Compares whole folder names: "views" matches but "myviews" does not.
bool sharesFolder(const QStringList& lowerFolders, const QSet<QString>& names)
{
    return std::any_of(lowerFolders.begin(), lowerFolders.end(),
                       [&](const QString& folder) { return names.contains(folder); });
}

} // namespace

namespace ProjectFactsTables {

const QHash<QString, QString>& codeLanguages()
{
    // The lambda runs once, when the static is first initialised; later calls return the same
    // table.
    static const QHash<QString, QString> table = [] {
        struct Language {
            const char* name;
            // Three slots fit the longest rows. Shorter rows leave null pointers, which the loop
            // below skips; a row with four extensions needs a larger array.
            const char* extensions[3];
        };
        const Language languages[] = {
            {"Swift", {"swift"}},
            {"TypeScript", {"ts", "tsx"}},
            {"JavaScript", {"js", "jsx", "mjs"}},
            {"Python", {"py"}},
            {"Go", {"go"}},
            {"Rust", {"rs"}},
            {"Java", {"java"}},
            {"Kotlin", {"kt"}},
            {"Ruby", {"rb"}},
            {"PHP", {"php"}},
            {"C", {"c", "h"}},
            {"C++", {"cpp", "cc", "hpp"}},
            {"Objective-C", {"m"}},
            {"C#", {"cs"}},
            {"Scala", {"scala"}},
            {"Dart", {"dart"}},
            {"Elixir", {"ex", "exs"}},
            {"Haskell", {"hs"}},
            {"Lua", {"lua"}},
            {"Shell", {"sh", "zsh"}},
            {"HTML", {"html"}},
            {"CSS", {"css", "scss"}},
            {"Vue", {"vue"}},
            {"Svelte", {"svelte"}},
            {"SQL", {"sql"}},
        };
        QHash<QString, QString> out;
        for (const Language& language : languages) {
            for (const char* extension : language.extensions) {
                // insert() replaces an existing key, so an extension listed under two languages
                // would go to the later one. Each is listed once now; "h" belongs to C, so headers
                // of C++ code count as C too.
                if (extension)
                    out.insert(QString::fromLatin1(extension), QString::fromLatin1(language.name));
            }
        }
        return out;
    }();
    return table;
}

const QSet<QString>& docExtensions()
{
    // "tex" is also a research extension, so such a file counts in both groups.
    static const QSet<QString> set = nameSet({"md", "markdown", "txt", "rst", "adoc", "org", "pdf", "docx", "rtf", "tex"});
    return set;
}

const QSet<QString>& uiExtensions()
{
    static const QSet<QString> set = nameSet({"tsx", "jsx", "vue", "svelte", "html", "storyboard", "xib", "xaml"});
    return set;
}

const QSet<QString>& uiFolders()
{
    static const QSet<QString> set =
        nameSet({"views", "view", "screens", "screen", "pages", "components", "ui", "layouts", "widgets"});
    return set;
}

const QSet<QString>& databaseExtensions()
{
    static const QSet<QString> set = nameSet({"sql", "prisma", "xcdatamodeld", "xcdatamodel", "sqlite", "db"});
    return set;
}

const QSet<QString>& databaseFolders()
{
    static const QSet<QString> set = nameSet({"migrations", "migration", "schema", "schemas", "db"});
    return set;
}

const QSet<QString>& researchExtensions()
{
    // "r" is not in codeLanguages(), so R scripts count as research and do not make a project have
    // code.
    static const QSet<QString> set = nameSet({"ipynb", "bib", "csv", "tsv", "rmd", "r", "parquet", "tex"});
    return set;
}

} // namespace ProjectFactsTables

void ProjectFactsTally::addFolder(const QString& name)
{
    // Only the extension is looked at. A folder named "migrations" has none and counts for nothing
    // here; it matters later, through the code files inside it.
    if (ProjectFactsTables::databaseExtensions().contains(lowerExtension(name)))
        ++m_databaseCount;
}

void ProjectFactsTally::addFile(const QString& name, const QStringList& folders)
{
    using namespace ProjectFactsTables;
    const QString extension = lowerExtension(name);
    const auto language = codeLanguages().constFind(extension);
    // Folder names count only for code files, so a README.md inside "views" says nothing about an
    // interface.
    if (language != codeLanguages().constEnd()) {
        ++m_languageCounts[*language];
        QStringList lowerFolders;
        lowerFolders.reserve(folders.size());
        for (const QString& folder : folders)
            lowerFolders.append(folder.toLower());
        // Code inside a screens or migrations folder tells of screens or a schema.
        if (sharesFolder(lowerFolders, uiFolders()))
            ++m_uiCount;
        if (sharesFolder(lowerFolders, databaseFolders()))
            ++m_databaseCount;
    }
    // These checks are independent, not a chain. "screens/Login.tsx" raises the interface counter
    // twice, by folder and by extension, which does no harm as facts() only asks whether it is
    // above zero.
    if (docExtensions().contains(extension))
        ++m_docCount;
    if (uiExtensions().contains(extension))
        ++m_uiCount;
    if (databaseExtensions().contains(extension))
        ++m_databaseCount;
    if (researchExtensions().contains(extension))
        ++m_researchCount;
}

ProjectFacts ProjectFactsTally::facts() const
{
    // QHash iterates in no fixed order, so the counts are copied and sorted to give the same
    // languages for the same project.
    QList<std::pair<QString, qint64>> counts;
    for (auto it = m_languageCounts.constBegin(); it != m_languageCounts.constEnd(); ++it)
        counts.append({it.key(), it.value()});
    // Ties go by name in code-point order: "C" before "C#" before "C++" before "CSS".
    std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    ProjectFacts facts;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, counts.size()); ++i)
        facts.languages.append(counts[i].first);
    // Sums every language, not just the three kept: with 5 Go, 3 Rust, 2 C and 1 Lua files,
    // codeFiles is 11 while Lua is missing from the list.
    for (const auto& entry : counts)
        facts.codeFiles += entry.second;
    facts.hasDocs = m_docCount > 0;
    facts.hasUI = m_uiCount > 0;
    facts.hasDatabase = m_databaseCount > 0;
    // Takes at least three files, so one or two stray CSV files do not make a research project.
    facts.hasResearch = m_researchCount > 2;
    // A file in both groups is counted twice here: a single "thesis.tex" gives documentFiles 2.
    facts.documentFiles = m_docCount + m_researchCount;
    return facts;
}

} // namespace wexly
