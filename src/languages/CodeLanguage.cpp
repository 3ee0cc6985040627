// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/CodeLanguage.h"

#include <QtCore/QChar>

extern "C" {
// Maps file paths, names and shebang lines to language records, which carry comment marks, query
// files and a Tree-sitter grammar. The C functions declared here are the entry points of the
// grammars; the table stores their addresses and calls one when a record is asked for its grammar.
// Detection walks the table in order and returns a reference into it, or to the plain text record
// when nothing fits. The table is built on first use and stays constant, so those references hold
// until the program shuts down.
const TSLanguage* tree_sitter_bash();
const TSLanguage* tree_sitter_c();
const TSLanguage* tree_sitter_cpp();
const TSLanguage* tree_sitter_c_sharp();
const TSLanguage* tree_sitter_css();
const TSLanguage* tree_sitter_dart();
const TSLanguage* tree_sitter_elixir();
const TSLanguage* tree_sitter_go();
const TSLanguage* tree_sitter_gomod();
const TSLanguage* tree_sitter_haskell();
const TSLanguage* tree_sitter_html();
const TSLanguage* tree_sitter_java();
const TSLanguage* tree_sitter_javascript();
const TSLanguage* tree_sitter_jsdoc();
const TSLanguage* tree_sitter_json();
const TSLanguage* tree_sitter_julia();
const TSLanguage* tree_sitter_kotlin();
const TSLanguage* tree_sitter_lua();
const TSLanguage* tree_sitter_markdown();
const TSLanguage* tree_sitter_markdown_inline();
const TSLanguage* tree_sitter_objc();
const TSLanguage* tree_sitter_ocaml();
const TSLanguage* tree_sitter_ocaml_interface();
const TSLanguage* tree_sitter_perl();
const TSLanguage* tree_sitter_php();
const TSLanguage* tree_sitter_python();
const TSLanguage* tree_sitter_regex();
const TSLanguage* tree_sitter_ruby();
const TSLanguage* tree_sitter_rust();
const TSLanguage* tree_sitter_scala();
const TSLanguage* tree_sitter_sql();
const TSLanguage* tree_sitter_swift();
const TSLanguage* tree_sitter_toml();
const TSLanguage* tree_sitter_typescript();
const TSLanguage* tree_sitter_tsx();
const TSLanguage* tree_sitter_verilog();
const TSLanguage* tree_sitter_yaml();
const TSLanguage* tree_sitter_zig();
}

namespace wexly {

namespace {

using L = TreeSitterLanguage;
using Files = QList<QueryFile>;

const std::pair<QString, QString> noRange;
const std::pair<QString, QString> cRange{QStringLiteral("/*"), QStringLiteral("*/")};

QueryFile file(L language, const char* name)
{
    return {language, QString::fromLatin1(name)};
}

// Row order matters to detection, since the first row that matches wins. Header files ending in h
// go to C because that row lists h and the C++ row does not. JSDoc, Markdown Inline and Regex have
// neither extensions nor identifiers, so a path or shebang never leads to them; they are reached
// by id through of().
QList<CodeLanguage> buildTable()
{
    const QString slashes = QStringLiteral("//");
    const QString hash = QStringLiteral("#");
    const QString dashes = QStringLiteral("--");
    const std::pair<QString, QString> haskellRange{QStringLiteral("{-"), QStringLiteral("-}")};
    const std::pair<QString, QString> markupRange{QStringLiteral("<!--"), QStringLiteral("-->")};
    const std::pair<QString, QString> mlRange{QStringLiteral("(*"), QStringLiteral("*)")};
    // Explicit lists replace the default rather than add to it, so each one has to name the
    // highlights file as well. Several borrow from another language: C++ lists the C highlights
    // before its own, and TypeScript the JavaScript ones.
    const Files javascriptFiles{file(L::javascript, "highlights"), file(L::javascript, "injections")};
    // nullopt makes the constructor fall back to the language's own highlights file.
    const auto own = std::nullopt;
    // No npm package ships a grammar this runtime loads for Agda (ABI 11 only) or Dockerfile.
    return {
        {L::agda, "Agda", {"agda"}, dashes, haskellRange, {}, own, nullptr},
        {L::bash, "Bash", {"sh", "bash", "zsh", "command"}, hash, noRange, {"bash", "sh", "zsh"}, own, tree_sitter_bash},
        {L::c, "C", {"c", "h"}, slashes, cRange, {}, own, tree_sitter_c},
        {L::cpp, "C++", {"cc", "cpp", "cxx", "c++", "hpp", "hh", "hxx", "h++", "ipp", "inl"}, slashes, cRange, {},
         Files{file(L::c, "highlights"), file(L::cpp, "highlights"), file(L::cpp, "injections")}, tree_sitter_cpp},
        {L::cSharp, "C#", {"cs", "csx"}, slashes, cRange, {}, own, tree_sitter_c_sharp},
        {L::css, "CSS", {"css"}, QString(), cRange, {}, own, tree_sitter_css},
        {L::dart, "Dart", {"dart"}, slashes, cRange, {}, own, tree_sitter_dart},
        {L::dockerfile, "Dockerfile", {"dockerfile", "Dockerfile", "Containerfile"}, hash, noRange, {}, own, nullptr},
        {L::elixir, "Elixir", {"ex", "exs"}, hash, noRange, {"elixir"},
         Files{file(L::elixir, "highlights"), file(L::elixir, "injections")}, tree_sitter_elixir},
        {L::go, "Go", {"go"}, slashes, cRange, {}, own, tree_sitter_go},
        {L::goMod, "Go Module", {"go.mod", "mod"}, slashes, noRange, {}, own, tree_sitter_gomod},
        {L::haskell, "Haskell", {"hs", "lhs"}, dashes, haskellRange, {}, own, tree_sitter_haskell},
        {L::html, "HTML", {"html", "htm", "shtml", "xhtml"}, QString(), markupRange, {},
         Files{file(L::html, "highlights"), file(L::html, "injections")}, tree_sitter_html},
        {L::java, "Java", {"java"}, slashes, cRange, {}, own, tree_sitter_java},
        {L::javascript, "JavaScript", {"js", "mjs", "cjs"}, slashes, cRange, {"node"}, javascriptFiles,
         tree_sitter_javascript},
        {L::jsdoc, "JSDoc", {}, QString(), noRange, {}, own, tree_sitter_jsdoc},
        {L::json, "JSON", {"json", "jsonc", "webmanifest", "babelrc", "eslintrc"}, QString(), noRange, {}, own,
         tree_sitter_json},
        {L::jsx, "JSX", {"jsx"}, slashes, cRange, {},
         Files{file(L::javascript, "highlights"), file(L::javascript, "highlights-jsx"),
               file(L::javascript, "injections")},
         tree_sitter_javascript},
        {L::julia, "Julia", {"jl"}, hash, {QStringLiteral("#="), QStringLiteral("=#")}, {"julia"}, own,
         tree_sitter_julia},
        {L::kotlin, "Kotlin", {"kt", "kts"}, slashes, cRange, {}, own, tree_sitter_kotlin},
        {L::lua, "Lua", {"lua"}, dashes, {QStringLiteral("--[["), QStringLiteral("]]")}, {"lua"},
         Files{file(L::lua, "highlights"), file(L::lua, "injections")}, tree_sitter_lua},
        {L::markdown, "Markdown", {"md", "markdown", "mdown", "mkd", "mdx"}, QString(), markupRange, {},
         Files{file(L::markdown, "highlights"), file(L::markdown, "injections")}, tree_sitter_markdown},
        {L::markdownInline, "Markdown Inline", {}, QString(), noRange, {},
         Files{file(L::markdownInline, "highlights"), file(L::markdownInline, "injections")},
         tree_sitter_markdown_inline},
        {L::objc, "Objective-C", {"m", "mm"}, slashes, cRange, {},
         Files{file(L::c, "highlights"), file(L::objc, "highlights")}, tree_sitter_objc},
        {L::ocaml, "OCaml", {"ml"}, QString(), mlRange, {}, own, tree_sitter_ocaml},
        {L::ocamlInterface, "OCaml Interface", {"mli"}, QString(), mlRange, {}, own, tree_sitter_ocaml_interface},
        {L::perl, "Perl", {"pl", "pm", "t"}, hash, noRange, {"perl"}, own, tree_sitter_perl},
        {L::php, "PHP", {"php", "phtml"}, slashes, cRange, {"php"},
         Files{file(L::php, "highlights"), file(L::php, "injections")}, tree_sitter_php},
        {L::python, "Python", {"py", "pyw", "pyi"}, hash, noRange, {"python", "python3"}, own, tree_sitter_python},
        {L::regex, "Regex", {}, QString(), noRange, {}, own, tree_sitter_regex},
        {L::ruby, "Ruby", {"rb", "rake", "gemspec", "ru", "Gemfile", "Rakefile", "Podfile", "Fastfile"}, hash,
         {QStringLiteral("=begin"), QStringLiteral("=end")}, {"ruby"}, own, tree_sitter_ruby},
        {L::rust, "Rust", {"rs"}, slashes, cRange, {},
         Files{file(L::rust, "highlights"), file(L::rust, "injections")}, tree_sitter_rust},
        {L::scala, "Scala", {"scala", "sc", "sbt"}, slashes, cRange, {}, own, tree_sitter_scala},
        {L::sql, "SQL", {"sql"}, dashes, cRange, {}, own, tree_sitter_sql},
        {L::swift, "Swift", {"swift", "swiftinterface"}, slashes, cRange, {}, own, tree_sitter_swift},
        {L::toml, "TOML", {"toml"}, hash, noRange, {}, own, tree_sitter_toml},
        {L::typescript, "TypeScript", {"ts", "mts", "cts"}, slashes, cRange, {},
         Files{file(L::javascript, "highlights"), file(L::typescript, "highlights"),
               file(L::javascript, "injections")},
         tree_sitter_typescript},
        {L::tsx, "TSX", {"tsx"}, slashes, cRange, {},
         Files{file(L::javascript, "highlights"), file(L::javascript, "highlights-jsx"),
               file(L::tsx, "highlights"), file(L::javascript, "injections")},
         tree_sitter_tsx},
        {L::verilog, "Verilog", {"v", "vh", "sv", "svh"}, slashes, cRange, {}, own, tree_sitter_verilog},
        {L::yaml, "YAML", {"yml", "yaml"}, hash, noRange, {}, own, tree_sitter_yaml},
        {L::zig, "Zig", {"zig", "zon"}, slashes, noRange, {}, own, tree_sitter_zig},
    };
}

} // namespace

// A missing query list becomes a single entry, the highlights file of the same language; for Go
// that is {go, highlights}. A list that is present but empty stays empty. In the initialiser list
// the names id and grammar mean the parameters, so queryFiles doesn't depend on the order in which
// the members are declared.
CodeLanguage::CodeLanguage(TreeSitterLanguage id, QString tsName, QSet<QString> extensions, QString line,
                           std::pair<QString, QString> range, QSet<QString> identifiers,
                           std::optional<QList<QueryFile>> queries, Grammar grammar)
    : id(id)
    , tsName(std::move(tsName))
    , extensions(std::move(extensions))
    , lineCommentString(std::move(line))
    , rangeCommentStrings(std::move(range))
    , additionalIdentifiers(std::move(identifiers))
    , queryFiles(queries ? std::move(*queries) : QList<QueryFile>{{id, QStringLiteral("highlights")}})
    , grammar(grammar)
{
}

const TSLanguage* CodeLanguage::language() const
{
    // Rows without a grammar, such as Agda and Dockerfile, give null, as does plain text, so
    // callers must test the result.
    return grammar ? grammar() : nullptr;
}

std::optional<QSet<QString>> CodeLanguage::additionalHighlights() const
{
    QSet<QString> files;
    for (const QueryFile& entry : queryFiles) {
        // Files borrowed from another language don't count, and neither does the default
        // highlights file. C++ therefore gives {injections}, while JSX gives nothing, because all
        // three of its files belong to JavaScript.
        if (entry.language == id && entry.file != u"highlights")
            files.insert(entry.file);
    }
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

const QList<CodeLanguage>& CodeLanguage::allLanguages()
{
    static const QList<CodeLanguage> table = buildTable();
    return table;
}

const CodeLanguage& CodeLanguage::plainText()
{
    // Kept outside the table, so loops over allLanguages() do not meet it and a .txt path reaches
    // it through the fallback at the end of detection.
    static const CodeLanguage language(TreeSitterLanguage::plainText, QStringLiteral("Plain Text"),
                                       {QStringLiteral("txt")}, QString(), noRange, {}, std::nullopt, nullptr);
    return language;
}

const CodeLanguage& CodeLanguage::of(TreeSitterLanguage id)
{
    for (const CodeLanguage& language : allLanguages()) {
        if (language.id == id)
            return language;
    }
    // Also the path taken for the plainText id itself, which has no row.
    return plainText();
}

QString CodeLanguage::fileName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString CodeLanguage::pathExtension(const QString& path)
{
    // Works on the name, so a dot in a folder is ignored: a.b/Makefile has no extension. A leading
    // dot counts, so .eslintrc gives eslintrc and is found as JSON. A trailing dot gives an empty
    // string, the same as no dot.
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Tries three sources in turn: the full file name, then the extension, then the shebang. Text in
// the buffer is looked at after both path checks fail, so main.py stays Python whatever its first
// line says.
const CodeLanguage& CodeLanguage::detectLanguageFrom(const QString& path, const std::optional<QString>& prefixBuffer,
                                                     const std::optional<QString>& /*suffixBuffer*/)
{
    const QString name = fileName(path);
    // Exact and case-sensitive, for names such as Gemfile or go.mod that sit in the same sets as
    // the extensions.
    for (const CodeLanguage& language : allLanguages()) {
        if (language.extensions.contains(name))
            return language;
    }
    // Lower-casing lets MAIN.CPP match cpp. Entries with capitals, such as Podfile, can therefore
    // match in the loop above but not in the one below.
    const QString extension = pathExtension(path).toLower();
    if (!extension.isEmpty()) {
        for (const CodeLanguage& language : allLanguages()) {
            if (language.extensions.contains(extension))
                return language;
        }
    }
    if (prefixBuffer) {
        if (const std::optional<QString> interpreter = shebangName(*prefixBuffer)) {
            for (const CodeLanguage& language : allLanguages()) {
                // The interpreter must equal an identifier exactly: python3 finds Python, while
                // python3.11 finds nothing and ends as plain text.
                if (language.additionalIdentifiers.contains(*interpreter))
                    return language;
            }
        }
    }
    return plainText();
}

namespace {

bool isTrimmed(QChar c)
{
    // Tab is tested by itself because Unicode classes it as a control character, not a space
    // separator.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString lastPathComponent(QStringView piece)
{
    return piece.mid(piece.lastIndexOf(u'/') + 1).toString();
}

} // namespace

// Returns the program a script's first line names, without its folder. For "#! /usr/bin/env -S
// python3 -u" the trimmed line splits into four pieces, the first ends in env, the option -S is
// passed over and python3 is returned. A plain "#!/bin/sh" gives sh straight away.
std::optional<QString> CodeLanguage::shebangName(QStringView text)
{
    if (!text.startsWith(u"#!"))
        return std::nullopt;
    QStringView line = text.mid(2);
    const qsizetype feed = line.indexOf(u'\n');
    if (feed >= 0)
        line = line.left(feed);
    while (!line.isEmpty() && isTrimmed(line.front()))
        line = line.mid(1);
    while (!line.isEmpty() && isTrimmed(line.back()))
        line.chop(1);
    const QList<QStringView> pieces = line.split(u' ', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString program = lastPathComponent(pieces.front());
    // env merely launches another program, so its own name would say nothing about the language.
    if (program != u"env")
        return program;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (!pieces[i].startsWith(u'-'))
            return lastPathComponent(pieces[i]);
    }
    // env with no argument, or with options alone, names no interpreter.
    return std::nullopt;
}

} // namespace wexly
