// SPDX-License-Identifier: GPL-3.0-or-later
// Any file name and first line: detection answers a language of the table or plain text, the
// interpreter name is a piece of the first line, and the document language has an identifier.

#include "languages/CodeLanguage.h"
#include "services/lsp/DocumentLanguage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace language_detect_fuzz {

using namespace wexly;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    // The name, a zero byte, the beginning of the file.
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    const QString path = QString::fromUtf8(zero < 0 ? input : input.left(zero));
    const QString prefix = zero < 0 ? QString() : QString::fromUtf8(input.mid(zero + 1));
    const CodeLanguage& found = CodeLanguage::detectLanguageFrom(path, prefix, prefix);
    check(found == CodeLanguage::plainText() || CodeLanguage::allLanguages().contains(found));
    check(CodeLanguage::detectLanguageFrom(path) == CodeLanguage::detectLanguageFrom(path, std::nullopt, prefix));
    if (const std::optional<QString> name = CodeLanguage::shebangName(prefix)) {
        // "#!/usr/p//" names the empty text after the last "/", which selects nothing.
        check(!name->contains(u'/') && !name->contains(u' ') && !name->contains(u'\n'));
        check(prefix.startsWith(u"#!") && prefix.contains(*name));
    }
    const DocumentLanguage document = DocumentLanguage::detect(path);
    check(!document.id.isEmpty() && !document.label.isEmpty());
    check(document == DocumentLanguage::detect(path));
    return 0;
}

} // namespace language_detect_fuzz
