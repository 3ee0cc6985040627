// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "languages/CodeLanguage.h"

#include <QtCore/QString>

#include <optional>

namespace wexly {

// The language of one file: the identifier language servers know it by, the highlighting
// language and a label. Decided from the file's path alone.
struct DocumentLanguage {
    QString id;
    CodeLanguage grammar;
    QString label;

    // A few fixed rules, then the add-on languages, then the language table; never fails.
    static DocumentLanguage detect(const QString& path);
    // The language-server identifier of a highlighting language.
    static QString languageID(const CodeLanguage& language);
    // The add-on language that claims the file, or none.
    static std::optional<DocumentLanguage> addonLanguage(const QString& path);

    friend bool operator==(const DocumentLanguage& a, const DocumentLanguage& b)
    {
        return a.id == b.id && a.grammar == b.grammar && a.label == b.label;
    }
};

inline size_t qHash(const DocumentLanguage& language, size_t seed = 0)
{
    return qHashMulti(seed, language.id, language.grammar, language.label);
}

} // namespace wexly
