// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectReader.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>

namespace wexly::ProjectReader {

namespace {

// Finds the declarations and headings in a source text by regular expressions, one set of rules
// for each family of file extensions. outline() looks up the family, runs its rules one after
// another over the whole text and then merges their finds by line. The table is built once and
// shared by all callers. Matching is purely textual, so a declaration inside a comment or a string
// is reported too if it has the right shape.
struct Rule {
    QString kind;
    QRegularExpression regex;
    // The capture group that holds the symbol's name. The Markdown rule has two groups, so "##
    // Setup" yields "Setup" from group 2 rather than "##".
    int nameGroup = 1;
};

struct Family {
    QSet<QString> exts;
    QList<Rule> rules;
};

Rule rule(const char* kind, const char16_t* pattern)
{
    // "^" and "$" at every line; "(*ANY)" ends lines where ICU does (CR, LF, CR LF and the
    // Unicode line ends), so "." stops at a lone CR too; Unicode classes as in ICU.
    QRegularExpression regex(QStringLiteral("(*ANY)") + QString::fromUtf16(pattern),
                             QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);
    // A bad pattern ends the process the first time the table is needed, whichever family was
    // asked for, instead of quietly finding nothing.
    if (!regex.isValid())
        qFatal("outline rule does not compile: %s", qPrintable(regex.errorString()));
    regex.optimize();
    const QString name = QString::fromLatin1(kind);
    // Headings name their second group when the rule has one (the first is the level).
    const int group = name == u"heading" && regex.captureCount() + 1 > 2 ? 2 : 1;
    return Rule{name, regex, group};
}

// The extensions here are lower case because familyOf() lowers its argument before looking. The
// first family that holds an extension wins, so an extension should stand in one family only. Each
// pattern needs a capture group for the name; the other groups are non-capturing so that the
// numbering holds.
QList<Family> buildFamilies()
{
    auto exts = [](std::initializer_list<const char*> list) {
        QSet<QString> set;
        for (const char* e : list)
            set.insert(QString::fromLatin1(e));
        return set;
    };
    return {
        {exts({"swift"}),
         {rule("type", uR"re(^[ \t]*(?:@\w+\s+)*(?:public |private |fileprivate |internal |open |final |indirect )*(?:class|struct|enum|protocol|actor|extension)\s+([A-Za-z_][\w.]*))re"),
          rule("func", uR"re(^[ \t]*(?:@\w+(?:\([^)]*\))?\s+)*(?:public |private |fileprivate |internal |open |final |static |class |override |mutating |nonisolated |async )*func\s+([A-Za-z_]\w*))re")}},
        {exts({"ts", "tsx", "js", "jsx", "mjs", "cjs"}),
         {rule("type", uR"re(^[ \t]*(?:export\s+)?(?:default\s+)?(?:abstract\s+)?(?:class|interface|type|enum)\s+([A-Za-z_$][\w$]*))re"),
          rule("func", uR"re(^[ \t]*(?:export\s+)?(?:default\s+)?(?:async\s+)?function\s*\*?\s*([A-Za-z_$][\w$]*))re"),
          rule("func", uR"re(^[ \t]*(?:export\s+)?const\s+([A-Za-z_$][\w$]*)\s*=\s*(?:async\s*)?(?:\([^)]*\)|[A-Za-z_$][\w$]*)\s*=>)re")}},
        {exts({"py"}),
         {rule("type", uR"re(^[ \t]*class\s+([A-Za-z_]\w*))re"),
          rule("func", uR"re(^[ \t]*(?:async\s+)?def\s+([A-Za-z_]\w*))re")}},
        {exts({"go"}),
         {rule("type", uR"re(^type\s+([A-Za-z_]\w*))re"),
          rule("func", uR"re(^func\s+(?:\([^)]*\)\s*)?([A-Za-z_]\w*))re")}},
        {exts({"rs"}),
         {rule("type", uR"re(^[ \t]*(?:pub(?:\([^)]*\))?\s+)?(?:struct|enum|trait|impl(?:<[^>]*>)?)\s+([A-Za-z_]\w*))re"),
          rule("func", uR"re(^[ \t]*(?:pub(?:\([^)]*\))?\s+)?(?:async\s+)?fn\s+([A-Za-z_]\w*))re")}},
        {exts({"java", "kt", "cs", "scala", "dart"}),
         {rule("type", uR"re(^[ \t]*(?:(?:public|private|protected|internal|abstract|final|sealed|data|open|static)\s+)*(?:class|interface|enum|record|object|struct)\s+([A-Za-z_]\w*))re"),
          rule("func", uR"re(^[ \t]*(?:(?:public|private|protected|internal|static|final|override|suspend|async)\s+)*fun\s+([A-Za-z_]\w*))re")}},
        {exts({"rb"}),
         {rule("type", uR"re(^[ \t]*(?:class|module)\s+([A-Z]\w*))re"),
          rule("func", uR"re(^[ \t]*def\s+([A-Za-z_]\w*[?!]?))re")}},
        {exts({"php"}),
         {rule("type", uR"re(^[ \t]*(?:abstract\s+|final\s+)?(?:class|interface|trait)\s+([A-Za-z_]\w*))re"),
          rule("func", uR"re(^[ \t]*(?:public |private |protected |static )*function\s+([A-Za-z_]\w*))re")}},
        {exts({"sql"}),
         {rule("table", uR"re((?i)^[ \t]*create\s+(?:table|view)\s+(?:if\s+not\s+exists\s+)?[`"\[]?([A-Za-z_][\w.]*))re")}},
        {exts({"prisma", "graphql", "gql", "proto"}),
         {rule("type", uR"re(^[ \t]*(?:model|type|enum|interface|input|message|service)\s+([A-Za-z_]\w*))re")}},
        {exts({"md", "markdown"}), {rule("heading", uR"re(^(#{1,3})\s+(.+?)\s*$)re")}},
    };
}

// Built on first use; a function-local static is initialised once even when several
// threads ask at the same time, and the compiled expressions are only read afterwards.
const QList<Family>& families()
{
    static const QList<Family> table = buildFamilies();
    return table;
}

// The pointer leads into the static table and stays valid after the call. Null means no rules for
// this extension, which supportsOutline() reports as false and outline() answers with an empty
// list.
const Family* familyOf(const QString& ext)
{
    const QString e = ext.toLower();
    for (const Family& family : families()) {
        if (family.exts.contains(e))
            return &family;
    }
    return nullptr;
}

} // namespace

bool supportsOutline(const QString& ext)
{
    return familyOf(ext) != nullptr;
}

// Repeated names are kept: a Swift struct and its extension each give an entry with its own line.
QList<Symbol> outline(const QString& text, const QString& ext)
{
    const Family* family = familyOf(ext);
    if (!family)
        return {};
    QList<Symbol> symbols;
    for (const Rule& rule : family->rules) {
        // Line numbers are counted onward from the last find instead of from the top each time.
        // Each rule scans the text afresh, so these start over with it.
        qsizetype counted = 0;
        qint64 line = 1;
        qsizetype offset = 0;
        while (offset <= text.size()) {
            // The whole text is passed with an offset, not a cut copy, so "^" still sees the
            // character before the offset and can't match in the middle of a line.
            const QRegularExpressionMatch match = rule.regex.match(text, offset);
            if (!match.isValid()) {
                // The engine gave up here (its match limit): no match on this line, go on
                // with the next one.
                const qsizetype next = text.indexOf(u'\n', offset);
                if (next < 0)
                    break;
                // counted stays where it was, so the lines skipped here are still included at the
                // next find.
                offset = next + 1;
                continue;
            }
            if (!match.hasMatch())
                break;
            const qsizetype start = match.capturedStart(0);
            const qsizetype end = match.capturedEnd(0);
            // An empty match would be found again at the same place for ever, so the offset moves
            // one past it.
            offset = end > start ? end : end + 1;
            if (match.capturedStart(rule.nameGroup) < 0)
                continue;
            // Adds the line feeds between the previous match and this one: for "\n\nclass A" in a
            // Python file the match starts at 2, two breaks lie before it and the line is 3. Only
            // LF counts, as in read(), so the numbers agree with its excerpts.
            line += QStringView(text).mid(counted, start - counted).count(u'\n');
            counted = start;
            symbols.append(Symbol{match.captured(rule.nameGroup), rule.kind, line});
        }
    }
    // The finds so far are in rule order, all types before all functions. The stable sort puts
    // them in text order and leaves that rule order among symbols on the same line.
    std::stable_sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) { return a.line < b.line; });
    return symbols;
}

} // namespace wexly::ProjectReader
