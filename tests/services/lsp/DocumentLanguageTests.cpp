// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/DocumentLanguage.h"
#include "services/lsp/LanguageAddonRegistry.h"

#include <gtest/gtest.h>

namespace DocumentLanguageTests {

using wexly::CodeLanguage;
using wexly::DocumentLanguage;
using wexly::LanguageAddonLanguage;
using wexly::LanguageAddonRegistry;
using L = wexly::TreeSitterLanguage;

// Maps file paths to a language id, a grammar and a label, and checks the result against tables of
// expected rows. The tests feed paths to DocumentLanguage::detect, whose answer depends both on
// built-in rules and on whatever LanguageAddonRegistry currently holds. That registry is shared
// static state, so the test that needs add-ons fills it through a scope object that empties it
// again. The other tests count on finding it empty.
struct Row {
    const char* path;
    const char* id;
    L grammar;
    const char* label;
};

void expectRows(const std::vector<Row>& rows)
{
    // The checks are non-fatal and print the path, so one run reports each row that mismatches.
    for (const Row& row : rows) {
        const DocumentLanguage found = DocumentLanguage::detect(QString::fromUtf8(row.path));
        EXPECT_EQ(found.id, QString::fromUtf8(row.id)) << row.path;
        EXPECT_EQ(found.grammar.id, row.grammar) << row.path;
        EXPECT_EQ(found.label, QString::fromUtf8(row.label)) << row.path;
    }
}

// Holds add-on languages in the shared registry for one scope, with no servers. The destructor
// empties the registry even when a failed assertion leaves the test early; otherwise later
// detections would still see these languages.
class AddonScope {
public:
    explicit AddonScope(QList<LanguageAddonLanguage> languages) { LanguageAddonRegistry::replace({std::move(languages), {}}); }
    ~AddonScope() { LanguageAddonRegistry::replace({}); }
};

TEST(DocumentLanguage, FixedRulesThenTheLanguageTable)
{
    // Near misses mark the edges of the rules: tsconfig.json is jsonc, but tsconfig.yaml stays
    // yaml and a bare tsconfig is plain text, so the name alone does not decide. Likewise
    // .eslintrc.json is jsonc while .eslintrc is json. Upper-case names give the same result as
    // lower-case ones. SCSS and LESS keep their own id and label while sharing the css grammar.
    expectRows({
        {"/p/main.mjs", "javascript", L::javascript, "JavaScript"},
        {"/p/lib.cjs", "javascript", L::javascript, "JavaScript"},
        {"/p/a.mts", "typescript", L::typescript, "TypeScript"},
        {"/p/a.cts", "typescript", L::typescript, "TypeScript"},
        {"/p/App.tsx", "typescriptreact", L::tsx, "TSX"},
        {"/p/App.jsx", "javascriptreact", L::jsx, "JSX"},
        {"/p/x.ts", "typescript", L::typescript, "TypeScript"},
        {"/p/tsconfig.json", "jsonc", L::json, "JSON with Comments"},
        {"/p/tsconfig.build.json", "jsonc", L::json, "JSON with Comments"},
        {"/p/jsconfig.json", "jsonc", L::json, "JSON with Comments"},
        {"/p/.eslintrc.json", "jsonc", L::json, "JSON with Comments"},
        {"/p/.vscode/settings.json", "jsonc", L::json, "JSON with Comments"},
        {"/p/launch.json", "jsonc", L::json, "JSON with Comments"},
        {"/p/a.jsonc", "jsonc", L::json, "JSON with Comments"},
        {"/p/package.json", "json", L::json, "JSON"},
        {"/p/tsconfig.yaml", "yaml", L::yaml, "YAML"},
        {"/p/Style.SCSS", "scss", L::css, "SCSS"},
        {"/p/TSCONFIG.JSON", "jsonc", L::json, "JSON with Comments"},
        {"/p/style.scss", "scss", L::css, "SCSS"},
        {"/p/a.less", "less", L::css, "LESS"},
        {"/p/tsconfig", "plaintext", L::plainText, "Plain Text"},
        {"/p/.eslintrc", "json", L::json, "JSON"},
        {"/p/Program.cs", "csharp", L::cSharp, "C#"},
        {"/p/go.mod", "go.mod", L::goMod, "Go Module"},
        {"/p/main.m", "objective-c", L::objc, "Objective-C"},
        {"/p/notes.txt", "plaintext", L::plainText, "Plain Text"},
        {"/p/a.unknown", "plaintext", L::plainText, "Plain Text"},
        {"/p/Dockerfile", "dockerfile", L::dockerfile, "Dockerfile"},
    });
}

TEST(DocumentLanguage, IdentifiersOfTheTableLanguages)
{
    QStringList ids;
    for (const CodeLanguage& language : CodeLanguage::allLanguages())
        ids.append(DocumentLanguage::languageID(language));
    // Plain text is appended by hand because allLanguages() does not contain it.
    ids.append(DocumentLanguage::languageID(CodeLanguage::plainText()));
    // Comparing one joined string pins the order and the number of the table's entries as well as
    // each id.
    EXPECT_EQ(ids.join(u','),
              QStringLiteral("agda,bash,c,cpp,csharp,css,dart,dockerfile,elixir,go,go.mod,haskell,html,java,javascript,"
                             "jsdoc,json,javascriptreact,julia,kotlin,lua,markdown,markdown_inline,objective-c,ocaml,"
                             "ocaml_interface,perl,php,python,regex,ruby,rust,scala,sql,swift,toml,typescript,"
                             "typescriptreact,verilog,yaml,zig,plaintext"));
}

TEST(DocumentLanguage, AddOnLanguagesComeAfterTheFixedRulesAndBeforeTheRest)
{
    // Each add-on claims something that another rule also covers, or leaves a gap. The json claim
    // beats the built-in tsconfig.json rule, yet scss and mjs keep their fixed results although
    // add-ons claim them too. File names match by exact case, so Makefile is found and makefile is
    // not, while the extension in A.FOO matches foo. An unknown grammar name such as "nothing"
    // falls back to plain text but keeps the add-on's id and label.
    const AddonScope addons({
        {QStringLiteral("jsonx"), QStringLiteral("JSONX"), {QStringLiteral("json"), QStringLiteral("scss")}, std::nullopt,
         QStringLiteral("json")},
        {QStringLiteral("make"), QStringLiteral("Make"), {QStringLiteral("mk")}, QStringList{QStringLiteral("Makefile")},
         QStringLiteral("bash")},
        {QStringLiteral("foo"), QStringLiteral("Foo"), {QStringLiteral("foo"), QStringLiteral("mjs")}, std::nullopt,
         QStringLiteral("nothing")},
    });
    expectRows({
        {"/p/tsconfig.json", "jsonx", L::json, "JSONX"},
        {"/p/style.scss", "scss", L::css, "SCSS"},
        {"/p/main.mjs", "javascript", L::javascript, "JavaScript"},
        {"/p/Makefile", "make", L::bash, "Make"},
        {"/p/makefile", "plaintext", L::plainText, "Plain Text"},
        {"/p/A.FOO", "foo", L::plainText, "Foo"},
    });
}

TEST(DocumentLanguage, EqualityTakesAllThreeFields)
{
    const DocumentLanguage a{QStringLiteral("jsonc"), CodeLanguage::json(), QStringLiteral("JSON with Comments")};
    EXPECT_EQ(a, DocumentLanguage::detect(QStringLiteral("/p/tsconfig.json")));
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_FALSE(a == (DocumentLanguage{QStringLiteral("jsonc"), CodeLanguage::css(), a.label}));
    EXPECT_FALSE(a == (DocumentLanguage{QStringLiteral("json"), CodeLanguage::json(), a.label}));
    // The folder differs on purpose: the path is not part of the value, so /p and /q must hash
    // alike.
    EXPECT_EQ(qHash(a), qHash(DocumentLanguage::detect(QStringLiteral("/q/tsconfig.json"))));
}

} // namespace DocumentLanguageTests
