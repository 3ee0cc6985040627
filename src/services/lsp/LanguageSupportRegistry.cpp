// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/DocumentLanguage.h"
#include "services/lsp/LanguageAddonRegistry.h"
#include "services/lsp/LanguageServerSpec.h"
#include "services/localization/UIText.h"

namespace wexly {

namespace {

// Builds the fixed list of language server specs and answers look-ups over it, with or without the
// specs that add-ons bring. bundledSpec() fills in one server run by Node, makeServers() uses it
// for six of the seven and writes the Swift one by hand, and servers() keeps the result. all()
// puts the add-on specs of one snapshot after the built-in ones. Look-ups take the first match, so
// an add-on answers for a language only when no built-in spec lists it.
LanguageServerSpec bundledSpec(const char* id, const char* label, std::initializer_list<const char*> languages,
                               const char* script, const char* pathExecutable, JSONObject options = {})
{
    LanguageServerSpec spec;
    spec.id = QString::fromUtf8(id);
    spec.label = QString::fromUtf8(label);
    for (const char* language : languages)
        spec.languageIDs.insert(QString::fromUtf8(language));
    spec.launch.recipe = LanguageServerSpec::Launch::BundledNode{
        QString::fromUtf8(script), {QStringLiteral("--stdio")}, QString::fromUtf8(pathExecutable)};
    spec.initializationOptions = std::move(options);
    const QString program = QString::fromUtf8(pathExecutable);
    // The npm package need not be named like the program: vscode-css-language-server comes from
    // vscode-langservers-extracted. Every id but these two falls through to that package, so a
    // server from another package needs its own case here.
    const QString package = spec.id == u"typescript" ? QStringLiteral("typescript-language-server typescript")
        : spec.id == u"pyright"                      ? QStringLiteral("pyright")
                                                     : QStringLiteral("vscode-langservers-extracted");
    // For pyright the notice names the package, not pyright-langserver, the program looked for on
    // the search path.
    const QString shownProgram = spec.id == u"pyright" ? QStringLiteral("pyright") : program;
    spec.installHint = UIText::l(QStringLiteral("%@ が見つかりません：npm i -g %@"), {shownProgram, package});
    return spec;
}

// No language is listed by two of these specs, so their order does not decide a built-in look-up;
// it is still the order callers of servers() see.
QList<LanguageServerSpec> makeServers()
{
    QList<LanguageServerSpec> specs;
    LanguageServerSpec swift;
    swift.id = QStringLiteral("sourcekit-lsp");
    swift.label = swift.id;
    swift.languageIDs = {QStringLiteral("swift")};
    swift.launch.recipe = LanguageServerSpec::Launch::Xcrun{QStringLiteral("sourcekit-lsp"), {}};
    swift.installHint = UIText::l(QStringLiteral("sourcekit-lsp が見つかりません（Swift のツールチェーンが要ります）"));
    specs.append(swift);
    specs.append(bundledSpec("typescript", "typescript-language-server",
                             {"typescript", "typescriptreact", "javascript", "javascriptreact"},
                             "typescript-language-server/lib/cli.mjs", "typescript-language-server",
                             JSONObject{{QStringLiteral("tsserver"),
                                         JSONObject{{QStringLiteral("path"), QStringLiteral("$SERVERS/typescript")}}}}));
    specs.append(bundledSpec("pyright", "pyright", {"python"}, "pyright/langserver.index.js", "pyright-langserver"));
    specs.append(bundledSpec("vscode-css", "css-language-server", {"css", "scss", "less"},
                             "vscode-langservers-extracted/bin/vscode-css-language-server",
                             "vscode-css-language-server"));
    specs.append(bundledSpec(
        "vscode-html", "html-language-server", {"html"}, "vscode-langservers-extracted/bin/vscode-html-language-server",
        "vscode-html-language-server",
        JSONObject{{QStringLiteral("embeddedLanguages"),
                    JSONObject{{QStringLiteral("css"), true}, {QStringLiteral("javascript"), true}}},
                   {QStringLiteral("provideFormatter"), true}}));
    specs.append(bundledSpec("vscode-json", "json-language-server", {"json", "jsonc"},
                             "vscode-langservers-extracted/bin/vscode-json-language-server",
                             "vscode-json-language-server", JSONObject{{QStringLiteral("provideFormatter"), true}}));
    specs.append(bundledSpec("vscode-markdown", "markdown-language-server", {"markdown"},
                             "vscode-langservers-extracted/bin/vscode-markdown-language-server",
                             "vscode-markdown-language-server"));
    return specs;
}

// Returns a copy, so the answer outlives the list it came from; server() passes the temporary list
// made by all().
std::optional<LanguageServerSpec> firstServing(const QList<LanguageServerSpec>& specs, const QString& languageID)
{
    for (const LanguageServerSpec& spec : specs) {
        if (spec.languageIDs.contains(languageID))
            return spec;
    }
    return std::nullopt;
}

} // namespace

const QList<LanguageServerSpec>& LanguageSupportRegistry::servers()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<LanguageServerSpec> specs = makeServers();
    return specs;
}

QList<LanguageServerSpec> LanguageSupportRegistry::all()
{
    // A copy: the append below must not reach the shared built-in list.
    QList<LanguageServerSpec> specs = servers();
    specs.append(LanguageAddonRegistry::snapshot().servers);
    return specs;
}

std::optional<LanguageServerSpec> LanguageSupportRegistry::server(const DocumentLanguage& language)
{
    return firstServing(all(), language.id);
}

std::optional<LanguageServerSpec> LanguageSupportRegistry::server(const QString& id)
{
    // The loop keeps the temporary list alive while it runs. When an add-on uses the id of a
    // built-in spec, the built-in one is found first.
    for (const LanguageServerSpec& spec : all()) {
        if (spec.id == id)
            return spec;
    }
    return std::nullopt;
}

std::optional<LanguageServerSpec> LanguageSupportRegistry::bundledServer(const DocumentLanguage& language)
{
    return firstServing(servers(), language.id);
}

} // namespace wexly
