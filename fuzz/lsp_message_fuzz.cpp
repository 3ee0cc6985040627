// SPDX-License-Identifier: GPL-3.0-or-later
// JSON bodies from a language server go through the client's decoders: completion items,
// diagnostics, locations, edits, code actions, workspace edits and symbol trees. Nothing
// crashes; every decoded edit list is either applied or refused as a whole. Every body, JSON
// or not, is also read as a completion answer straight from its text, and the items read so
// agree with the ones decoded from the parsed list; so are published diagnostics.
#include "models/lsp/LanguageServers.h"
#include "services/lsp/JSONSlices.h"
#include "services/lsp/LanguageServerProtocol.h"

#include <QtCore/QCoreApplication>

namespace lsp_message_fuzz {

using namespace wexly;

int testOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)JSONSlices::members(bytes);
    (void)JSONSlices::elements(bytes);
    const Expected<LSPCompletionList, QString> answer = readCompletionAnswer(bytes);
    const std::optional<JSONValue> value = JSONValue::parse(bytes);
    if (!value)
        return 0;
    if (answer && value->isArray()) {
        const JSONArray& items = value->array();
        if (answer->items.size() != items.size())
            __builtin_trap();
        for (qsizetype i = 0; i < items.size(); ++i)
            if (JSONValue::parse(answer->items[i].raw.view()) != items[i])
                __builtin_trap();
    }
    // Published diagnostics read from the text keep the entries the decoder keeps.
    const std::optional<LSPPublishedDiagnostics> published =
        readPublishedDiagnostics(QByteArray(bytes.data(), bytes.size()), std::nullopt);
    if (published && value->isObject()) {
        const JSONValue* list = value->object().find(u"diagnostics");
        if (!list || !list->isArray())
            __builtin_trap();
        QList<LSPDiagnostic> decoded;
        for (const JSONValue& item : list->array()) {
            LSPDecoder one;
            LSPDiagnostic diagnostic = one.diagnostic(item);
            if (!one.failure())
                decoded.append(std::move(diagnostic));
        }
        if (decoded.size() != published->diagnostics.size())
            __builtin_trap();
        for (qsizetype i = 0; i < decoded.size(); ++i)
            if (decoded[i].message != published->diagnostics[i].message || decoded[i].range != published->diagnostics[i].range ||
                decoded[i].severity != published->diagnostics[i].severity)
                __builtin_trap();
    }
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

} // namespace lsp_message_fuzz
