// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/DocumentLanguage.h"

#include "services/lsp/LanguageAddonRegistry.h"

namespace wexly {

// Turns a file path into a server identifier, a grammar and a label. detect asks three sources in
// turn, and the first that answers wins: fixed extension rules, add-ons through addonLanguage,
// then the built-in table, whose result languageID translates. The switch in languageID lists just
// the languages whose server identifier differs from the grammar's raw name; the others pass
// through unchanged. Nothing is cached here, so each call asks the registry again.
QString DocumentLanguage::languageID(const CodeLanguage& language)
{
    switch (language.id) {
    case TreeSitterLanguage::cSharp: return QStringLiteral("csharp");
    case TreeSitterLanguage::goMod: return QStringLiteral("go.mod");
    case TreeSitterLanguage::jsx: return QStringLiteral("javascriptreact");
    case TreeSitterLanguage::objc: return QStringLiteral("objective-c");
    case TreeSitterLanguage::tsx: return QStringLiteral("typescriptreact");
    case TreeSitterLanguage::plainText: return QStringLiteral("plaintext");
    default: return TreeSitterLanguages::rawValue(language.id);
    }
}

std::optional<DocumentLanguage> DocumentLanguage::addonLanguage(const QString& path)
{
    const std::optional<LanguageAddonLanguage> found = LanguageAddonRegistry::language(path);
    if (!found)
        return std::nullopt;
    // Plain text stands in when the add-on names no grammar or one that matches no known language,
    // so the file still gets the add-on's id and label.
    const CodeLanguage* grammar = &CodeLanguage::plainText();
    if (found->grammar) {
        for (const CodeLanguage& language : CodeLanguage::allLanguages()) {
            if (TreeSitterLanguages::rawValue(language.id) == *found->grammar) {
                grammar = &language;
                break;
            }
        }
    }
    return DocumentLanguage{found->id, *grammar, found->label};
}

DocumentLanguage DocumentLanguage::detect(const QString& path)
{
    const QString extension = CodeLanguage::pathExtension(path).toLower();
    const QString name = CodeLanguage::fileName(path).toLower();
    const QString withComments = QStringLiteral("JSON with Comments");
    if (extension == u"scss")
        return {QStringLiteral("scss"), CodeLanguage::css(), QStringLiteral("SCSS")};
    if (extension == u"less")
        return {QStringLiteral("less"), CodeLanguage::css(), QStringLiteral("LESS")};
    if (extension == u"jsonc")
        return {QStringLiteral("jsonc"), CodeLanguage::json(), withComments};
    if (extension == u"mjs" || extension == u"cjs")
        return {QStringLiteral("javascript"), CodeLanguage::javascript(), QStringLiteral("JavaScript")};
    if (extension == u"mts" || extension == u"cts")
        return {QStringLiteral("typescript"), CodeLanguage::typescript(), QStringLiteral("TypeScript")};
    // Asked after the extensions above, so an add-on cannot take over .scss or .mjs, but before
    // the JSON names below, so one that claims tsconfig.json wins over them.
    if (std::optional<DocumentLanguage> addon = addonLanguage(path))
        return *addon;
    // Both tests must hold: tsconfig.build.json becomes jsonc, while package.json goes on to the
    // table.
    if (extension == u"json"
        && (name.startsWith(u"tsconfig") || name.startsWith(u"jsconfig") || name.startsWith(u".eslintrc")
            || name == u"settings.json" || name == u"launch.json"))
        return {QStringLiteral("jsonc"), CodeLanguage::json(), withComments};
    const CodeLanguage& detected = CodeLanguage::detectLanguageFrom(path);
    return {languageID(detected), detected, detected.tsName};
}

} // namespace wexly
