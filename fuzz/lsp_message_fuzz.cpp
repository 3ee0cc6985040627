// SPDX-License-Identifier: GPL-3.0-or-later
// JSON bodies from a language server go through the client's decoders: completion items,
// diagnostics, locations, edits, code actions, workspace edits and symbol trees. Nothing
// crashes; every decoded edit list is either applied or refused as a whole.
#include "models/lsp/LanguageServers.h"
#include "services/lsp/LanguageServerProtocol.h"

#include <QtCore/QCoreApplication>

using namespace wexly;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<JSONValue> value = JSONValue::parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!value)
        return 0;
    LSPDecoder decoder;
    (void)decoder.completionItem(*value);
    LSPDecoder diagnostics;
    (void)diagnostics.diagnostic(*value);
    LSPDecoder locations;
    (void)locations.location(*value);
    LSPDecoder edits;
    const QList<TextEdit> list = edits.textEdits(*value);
    if (!edits.failure())
        (void)TextEdits::apply(list, QStringLiteral("one\r\ntwo\nthree"));
    (void)LanguageServers::decodeFixAction(*value);
    (void)LanguageServers::flatten(*value);
    (void)LanguageServers::flattenSymbols(*value);
    (void)LanguageServers::progressKey(*value);
    return 0;
}
