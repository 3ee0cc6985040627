// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/CodeLanguage.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>

namespace CodeLanguageTests {

using wexly::CodeLanguage;
using wexly::TreeSitterLanguages;
using L = wexly::TreeSitterLanguage;

// Checks how a file's language is found from its name, extension or first line, and what the
// language table holds. Detection is tested from the outside by path and text, while shebangName()
// is tested by itself as the step that turns a first line into an interpreter name. The other
// tests compare the table with the enumeration: raw values, unique extensions and interpreters,
// query files, equality, and which entries have a grammar. The tests share no state of their own,
// so they can run in any order.
struct DetectionCase {
    const char* path;
    // std::nullopt means that no beginning of the text is given, so the path alone has to decide.
    std::optional<QString> prefix;
    L expected;
};

TEST(CodeLanguage, DetectsByNameThenExtensionThenFirstLine)
{
    // The rows fix the order of the rules. An extension matches whatever its case (README.MD,
    // main.C), but a name without a dot must match exactly, so DOCKERFILE and gemfile are plain
    // text. Such a name can also equal an extension: /p/c is C and /p/t is Perl. The first line
    // counts when the name decides nothing: x.py stays Python under a ruby line, while a Makefile
    // with "#!/bin/sh" becomes bash.
    const std::vector<DetectionCase> cases = {
        {"/p/Dockerfile", std::nullopt, L::dockerfile},
        {"/p/dockerfile", std::nullopt, L::dockerfile},
        {"/p/DOCKERFILE", std::nullopt, L::plainText},
        {"/p/build.Dockerfile", std::nullopt, L::dockerfile},
        {"/p/Containerfile", std::nullopt, L::dockerfile},
        {"/p/README.MD", std::nullopt, L::markdown},
        {"/p/main.C", std::nullopt, L::c},
        {"/p/Gemfile", std::nullopt, L::ruby},
        {"/p/gemfile", std::nullopt, L::plainText},
        {"/p/go.mod", std::nullopt, L::goMod},
        {"/p/tools.mod", std::nullopt, L::goMod},
        {"/p/c", std::nullopt, L::c},
        {"/p/t", std::nullopt, L::perl},
        {"/p/json", std::nullopt, L::json},
        {"/p/notes.txt", std::nullopt, L::plainText},
        {"/p/Makefile", std::nullopt, L::plainText},
        {"/p/.babelrc", std::nullopt, L::json},
        {"/p/.eslintrc", std::nullopt, L::json},
        {"/p/a.tar.gz", std::nullopt, L::plainText},
        {"/p/x.c++", std::nullopt, L::cpp},
        {"/p/App.tsx", std::nullopt, L::tsx},
        {"/p/a.jsx", std::nullopt, L::jsx},
        {"/p/run", QStringLiteral("#!/usr/bin/env node\nconsole.log(1)\n"), L::javascript},
        {"/p/run", std::nullopt, L::plainText},
        {"/p/run", QStringLiteral("#!/bin/zsh\n"), L::bash},
        {"/p/run", QStringLiteral("#!/usr/bin/env python3"), L::python},
        {"/p/run", QStringLiteral("#!/usr/bin/env -S node --no-warnings\n"), L::javascript},
        {"/p/run", QStringLiteral("#! /usr/bin/ruby\n"), L::ruby},
        {"/p/run", QStringLiteral("#!/usr/bin/env\n"), L::plainText},
        {"/p/run", QStringLiteral("#!/usr/bin/env -i\n"), L::plainText},
        {"/p/run", QStringLiteral(" #!/bin/sh\n"), L::plainText},
        {"/p/run", QStringLiteral("#!/usr/bin/env\tnode\n"), L::plainText},
        {"/p/x.py", QStringLiteral("#!/usr/bin/env ruby\n"), L::python},
        {"/p/Makefile", QStringLiteral("#!/bin/sh\n"), L::bash},
    };
    for (const DetectionCase& row : cases) {
        // The third argument names perl in every row, yet /p/run without a prefix is expected to
        // be plain text. A shebang given in that place must therefore not decide the language.
        const CodeLanguage& found = CodeLanguage::detectLanguageFrom(QString::fromUtf8(row.path), row.prefix,
                                                                     QStringLiteral("#!/usr/bin/env perl"));
        // Many rows share the path /p/run, so the message adds the prefix to tell them apart.
        EXPECT_EQ(TreeSitterLanguages::rawValue(found.id), TreeSitterLanguages::rawValue(row.expected))
            << row.path << " with " << row.prefix.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST(CodeLanguage, ShebangNames)
{
    // The first line is split at spaces and the first piece cut after its last "/". If that leaves
    // "env", the next piece that does not start with a dash is the name: "-S node" gives node,
    // "-i" alone gives nothing. A tab does not split, so "/usr/bin/env<tab>node" stays one piece
    // and answers "env<tab>node". Spaces and tabs around the line are dropped, but one before "#!"
    // makes it no shebang.
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {QStringLiteral("#!/bin/sh"), QStringLiteral("sh")},
        {QStringLiteral("#!/usr/bin/env python3\nimport os"), QStringLiteral("python3")},
        {QStringLiteral("#!/usr/bin/env -S node --no-warnings"), QStringLiteral("node")},
        {QStringLiteral("#! /usr/bin/ruby"), QStringLiteral("ruby")},
        {QStringLiteral("#!\t/usr/bin/ruby \t"), QStringLiteral("ruby")},
        {QStringLiteral("#!/usr/bin/env"), std::nullopt},
        {QStringLiteral("#!/usr/bin/env -i"), std::nullopt},
        {QStringLiteral("#!/usr/bin/env\tnode"), QStringLiteral("env\tnode")},
        {QStringLiteral("#!"), std::nullopt},
        {QStringLiteral("#!   \n/bin/sh"), std::nullopt},
        {QStringLiteral(" #!/bin/sh"), std::nullopt},
        {QStringLiteral("plain"), std::nullopt},
        {QStringLiteral("#!perl"), QStringLiteral("perl")},
        // The text after the last "/" of the first piece, even when empty.
        {QStringLiteral("#!/usr/bin/"), QString()},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CodeLanguage::shebangName(text), expected) << text.toStdString();
}

TEST(CodeLanguage, RawValuesAreExactAndCaseSensitive)
{
    // The raw value is not the enumerator's name: cSharp is written "c_sharp", and plainText is
    // "plaintext" in small letters.
    EXPECT_EQ(TreeSitterLanguages::fromRawValue(u"c_sharp"), L::cSharp);
    EXPECT_EQ(TreeSitterLanguages::fromRawValue(u"cSharp"), std::nullopt);
    EXPECT_EQ(TreeSitterLanguages::fromRawValue(u"C"), std::nullopt);
    EXPECT_EQ(TreeSitterLanguages::fromRawValue(u"plaintext"), L::plainText);
    EXPECT_EQ(TreeSitterLanguages::fromRawValue(u"markdown_inline"), L::markdownInline);
    EXPECT_EQ(TreeSitterLanguages::fromRawValue(u""), std::nullopt);
    // Stops the test on a wrong size, since front() and back() need a list that is not empty. The
    // 42 cases are the 41 table languages and plainText.
    ASSERT_EQ(TreeSitterLanguages::allCases().size(), 42u);
    EXPECT_EQ(TreeSitterLanguages::allCases().front(), L::agda);
    EXPECT_EQ(TreeSitterLanguages::allCases().back(), L::plainText);
    // Every case has to survive the way to its raw value and back, which also rules out two cases
    // with the same raw value.
    for (const L language : TreeSitterLanguages::allCases())
        EXPECT_EQ(TreeSitterLanguages::fromRawValue(TreeSitterLanguages::rawValue(language)), language);
}

TEST(CodeLanguage, TableHoldsFortyOneLanguagesWithoutSharedNames)
{
    const QList<CodeLanguage>& all = CodeLanguage::allLanguages();
    ASSERT_EQ(all.size(), 41);
    EXPECT_EQ(all.front().id, L::agda);
    EXPECT_EQ(all.back().id, L::zig);
    QHash<QString, L> owners;
    QHash<QString, L> interpreters;
    // An extension or interpreter owned by two languages would make detection depend on the order
    // of the table. Each name is looked up before it is inserted, so a repeat inside one language
    // fails too.
    for (const CodeLanguage& language : all) {
        EXPECT_NE(language.id, L::plainText);
        for (const QString& extension : language.extensions) {
            EXPECT_FALSE(owners.contains(extension)) << extension.toStdString();
            owners.insert(extension, language.id);
        }
        for (const QString& name : language.additionalIdentifiers) {
            EXPECT_FALSE(interpreters.contains(name)) << name.toStdString();
            interpreters.insert(name, language.id);
        }
    }
    EXPECT_EQ(CodeLanguage::plainText().tsName, "Plain Text");
    // Plain text has no grammar, and the loop above makes sure that it is not in the table. Code
    // that walks allLanguages() will not meet it.
    EXPECT_EQ(CodeLanguage::plainText().language(), nullptr);
    EXPECT_EQ(CodeLanguage::of(L::cpp).rangeCommentStrings, std::make_pair(QStringLiteral("/*"), QStringLiteral("*/")));
    EXPECT_EQ(CodeLanguage::of(L::lua).rangeCommentStrings.first, "--[[");
    EXPECT_EQ(CodeLanguage::of(L::css).lineCommentString, "");
}

TEST(CodeLanguage, AdditionalHighlightsAreTheOwnNonHighlightFiles)
{
    const QSet<QString> injections{QStringLiteral("injections")};
    for (const L language : {L::cpp, L::elixir, L::html, L::javascript, L::lua, L::markdown, L::markdownInline,
                             L::php, L::rust})
        EXPECT_EQ(CodeLanguage::of(language).additionalHighlights(), injections) << TreeSitterLanguages::rawValue(language).toStdString();
    // The tsx list below does contain an injections file, but one that belongs to javascript. What
    // is inherited does not count as additional, so the answer is std::nullopt.
    for (const L language : {L::jsx, L::typescript, L::tsx, L::c, L::python})
        EXPECT_EQ(CodeLanguage::of(language).additionalHighlights(), std::nullopt);
    EXPECT_EQ(CodeLanguage::plainText().additionalHighlights(), std::nullopt);
    // The lists are compared in order: the inherited highlights come before the language's own,
    // and the injections last.
    const QList<wexly::QueryFile> tsx{{L::javascript, QStringLiteral("highlights")},
                                      {L::javascript, QStringLiteral("highlights-jsx")},
                                      {L::tsx, QStringLiteral("highlights")},
                                      {L::javascript, QStringLiteral("injections")}};
    EXPECT_EQ(CodeLanguage::of(L::tsx).queryFiles, tsx);
    // The outer parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(CodeLanguage::of(L::go).queryFiles, (QList<wexly::QueryFile>{{L::go, QStringLiteral("highlights")}}));
}

TEST(CodeLanguage, EqualityAndHashFollowTheIdAlone)
{
    // The two share the id and differ in name, extensions and line comment, so a comparison of any
    // of these fields would make them unequal.
    const CodeLanguage a(L::rust, QStringLiteral("Rust"), {}, QString(), {}, {}, std::nullopt, nullptr);
    const CodeLanguage b(L::rust, QStringLiteral("Other"), {QStringLiteral("x")}, QStringLiteral("#"), {}, {},
                         std::nullopt, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Holds although this one was built with a null grammar and the table's Rust has one.
    EXPECT_EQ(a, CodeLanguage::of(L::rust));
    EXPECT_FALSE(a == CodeLanguage::of(L::go));
}

TEST(CodeLanguage, GrammarsLoadWhereAPackageShipsOne)
{
    for (const CodeLanguage& language : CodeLanguage::allLanguages()) {
        // The comparison works both ways: these two must have no grammar, and every other language
        // must have one.
        const bool none = language.id == L::agda || language.id == L::dockerfile;
        EXPECT_EQ(language.language() == nullptr, none) << language.tsName.toStdString();
    }
}

} // namespace CodeLanguageTests
