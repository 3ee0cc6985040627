// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorLanguageSupport.h"

#include "models/lsp/LanguageServers.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SignatureHelp.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace wexly {

namespace {

// Closes an HTML or JSX tag after it is typed, splits a tag pair over three lines, and connects
// the editor to the language servers and to its key handlers. A deferred key handler starts the
// closing, which asks the server when the ready hook allows it and otherwise applies a local rule
// limited to the caret's line. Before a server request the current text is synced, so the position
// sent refers to text the server has. Answers may come late, so the hooks and handlers hold
// guarded pointers, and an answer is checked against the editor's present state before it changes
// the text.
struct TagLine {
    qsizetype start = 0;
    // Without the line break.
    qsizetype end = 0;
};

// Offsets outside the text give nothing, and so does an offset past the line's content, inside its
// line break. The end of the content itself counts as being on the line, which a caret after the
// last character needs.
std::optional<TagLine> lineHolding(const QString& text, qsizetype offset)
{
    if (offset < 0 || offset > text.size())
        return std::nullopt;
    const TextPositions positions(text);
    const TextRange content = positions.contentRange(positions.line(offset));
    if (offset < content.location || offset > content.end())
        return std::nullopt;
    return TagLine{content.location, content.end()};
}

QString closingTag(const QString& name) { return QStringLiteral("</") + name + QLatin1Char('>'); }

} // namespace

// Plain JavaScript and TypeScript ids do not match; only their React variants do, besides HTML.
bool EditorLanguageSupport::handlesTags(const DocumentLanguage& language)
{
    return language.id == QLatin1String("html") || language.id == QLatin1String("javascriptreact") ||
           language.id == QLatin1String("typescriptreact");
}

// The names are in lower case and the lookup is exact, so a caller has to lower the name first.
const QSet<QString>& EditorLanguageSupport::voidTags()
{
    static const QSet<QString> tags = {
        QStringLiteral("area"),  QStringLiteral("base"),  QStringLiteral("br"),    QStringLiteral("col"),
        QStringLiteral("embed"), QStringLiteral("hr"),    QStringLiteral("img"),   QStringLiteral("input"),
        QStringLiteral("link"),  QStringLiteral("meta"),  QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr"),   QStringLiteral("!doctype"),
    };
    return tags;
}

// The text must end with the tag's own closing bracket. An opening div with a class attribute
// gives "div"; a closing tag gives nothing, because the name must begin with a letter.
std::optional<QString> EditorLanguageSupport::openTagName(const QString& endingAt)
{
    // Only the tail can hold the tag the text ends with; the pattern runs on the part after the
    // last "<", so a long line of many "<" costs one scan.
    const qsizetype open = endingAt.lastIndexOf(u'<');
    if (open < 0 || !endingAt.endsWith(u'>'))
        return std::nullopt;
    // Attributes must follow white space and may not hold angle brackets, so a tag with an arrow
    // function in an attribute does not match and is left alone. Dots and colons in the name admit
    // member and namespaced names.
    static const QRegularExpression pattern(QStringLiteral("<([A-Za-z][-A-Za-z0-9:.]*)(\\s[^<>]*)?>$"));
    const QRegularExpressionMatch match = pattern.match(QStringView(endingAt).mid(open));
    // A self-closing tag with a space before its slash passes the pattern, the slash being taken
    // as attribute text, and is turned away here. Without the space the pattern has already
    // failed.
    if (!match.hasMatch() || match.captured(0).endsWith(QLatin1String("/>")))
        return std::nullopt;
    return match.captured(1);
}

// True means that the tag was closed locally or that the server path was taken; the server may
// still answer with nothing to insert. Only the first selection counts, and it must be a bare
// caret.
bool EditorLanguageSupport::autoCloseTagAtCursor()
{
    SourceEditorView* view = m_controller;
    if (!handlesTags(m_document) || !view || readOnly)
        return false;
    const QList<EditorSelection> all = selections();
    if (all.isEmpty() || all.first().anchor != all.first().caret)
        return false;
    const qsizetype location = all.first().caret;
    if (!serverHooks.autoInsertReady || !serverHooks.autoInsertReady() || !serverHooks.autoInsert)
        return autoCloseTagLocally(location);
    const QString now = text();
    const qsizetype at = std::clamp<qsizetype>(location, 0, now.size());
    const LSPPosition position = TextPositions(now).position(at);
    // Length and caret are remembered as they are now, to tell later whether the answer still
    // fits.
    const qsizetype length = now.size();
    QPointer<EditorLanguageSupport> self(this);
    const auto ask = [self, position, location, length] {
        if (!self || !self->serverHooks.autoInsert)
            return;
        self->serverHooks.autoInsert(position, QStringLiteral("autoClose"), [self, location, length](std::optional<QString> answer) {
            if (!answer || !self || !self->m_controller)
                return;
            const QList<EditorSelection> current = self->selections();
            // An answer that comes after further typing is dropped. If it was asked for at offset
            // 5 in a text of 5 characters and one more has been typed, the length is 6 and
            // inserting at 5 would hit the wrong place.
            if (EditorOffsets::utf16Length(*self->m_controller) != length || current.isEmpty() ||
                std::min(current.first().anchor, current.first().caret) != location)
                return;
            QString insert = *answer;
            // The marker in the answer says where the caret goes. For "ab$0c" it is at 2, so "abc"
            // is inserted and the caret lands two past the location; without a marker the caret
            // stays before the insertion.
            const qsizetype marker = std::max<qsizetype>(0, insert.indexOf(QLatin1String("$0")));
            insert.remove(QLatin1String("$0"));
            self->replaceText({location, 0}, insert);
            self->setCaret(location + std::min(marker, insert.size()));
        });
    };
    // The request is passed as the completion of the sync, so that it follows the text it refers
    // to.
    if (serverHooks.syncNow)
        serverHooks.syncNow(now, ask);
    else
        ask();
    return true;
}

bool EditorLanguageSupport::autoCloseTagLocally(qsizetype location)
{
    const QString all = text();
    // Rejecting offset 0 first keeps the look at the preceding character within the text.
    if (location <= 0 || location > all.size() || all.at(location - 1) != u'>')
        return false;
    const auto line = lineHolding(all, location);
    if (!line)
        return false;
    const auto name = openTagName(all.mid(line->start, location - line->start));
    if (!name || voidTags().contains(name->toLower()))
        return false;
    const QString closing = closingTag(*name);
    // A matching closing tag right after the caret is not doubled. The comparison is
    // case-sensitive and reaches no further than the end of the line.
    if (QStringView(all).mid(location, line->end - location).startsWith(closing))
        return false;
    replaceText({location, 0}, closing);
    // The caret is put back between the two tags, ready for the content.
    setCaret(location);
    return true;
}

// Works only with the caret directly between an opening tag and its own closing tag on one line,
// and only while the editor has the focus. False means that the text was left unchanged.
bool EditorLanguageSupport::splitTagPairAtCursor()
{
    SourceEditorView* view = m_controller;
    if (!handlesTags(m_document) || !view || readOnly || !isFirstResponder())
        return false;
    const QList<EditorSelection> all = selections();
    if (all.isEmpty() || all.first().anchor != all.first().caret)
        return false;
    const qsizetype cursor = all.first().caret;
    const QString whole = text();
    const auto line = lineHolding(whole, cursor);
    if (!line)
        return false;
    const QString before = whole.mid(line->start, cursor - line->start);
    const auto name = openTagName(before);
    if (!name || !QStringView(whole).mid(cursor, line->end - cursor).startsWith(closingTag(*name)))
        return false;
    qsizetype blanks = 0;
    // Counting stops at the caret, and the blanks are copied as they are, so mixed tabs and spaces
    // survive.
    while (blanks < before.size() && (before.at(blanks) == u' ' || before.at(blanks) == u'\t'))
        ++blanks;
    const QString lineIndent = before.left(blanks);
    const QString unit = indent.usesTabs ? QStringLiteral("\t") : QString(indent.tabSize(), u' ');
    replaceText({cursor, 0}, QLatin1Char('\n') + lineIndent + unit + QLatin1Char('\n') + lineIndent);
    // Past the first break and the deeper indent. With 2 leading blanks, a p tag of 3 characters
    // and a unit of 4 spaces, the cursor is 5 and the caret goes to 5 + 1 + 2 + 4 = 12, on the
    // middle line.
    setCaret(cursor + 1 + lineIndent.size() + unit.size());
    return true;
}

void EditorLanguageSupport::syncServer(LanguageServers& servers, const QString& text, std::function<void()> done)
{
    // While the span is kept every change has come through textDidChange, so the text to
    // report is the current one, equal to the caller's; the lengths are checked all the same.
    if (!m_reportSpan || m_reportLength != text.size()) {
        servers.syncNow(m_url, text, m_document, std::move(done));
        return;
    }
    // The text sent is the one the span is counted on from here (its buffer is what the server
    // keeps), and every sync and report until the next change sends that very buffer, so the
    // report still due finds nothing new.
    if (!m_textCache)
        m_textCache = text;
    const QString current = *m_textCache;
    // Takes the changes gathered so far and starts a new span at the text being sent, so no change
    // is reported twice. The kept length needs no update, as the check above found it equal to
    // this text's.
    const std::optional<TextChangeSpan> span = std::exchange(m_reportSpan, TextChangeSpan::from(current));
    servers.syncNow(m_url, current, m_document, std::move(done), span);
}

// Null clears the hooks, after which tags are closed by the local rule. The servers are not owned:
// each hook checks its pointers when called.
void EditorLanguageSupport::useServers(LanguageServers* servers)
{
    const QPointer<LanguageServers> client(servers);
    QPointer<EditorLanguageSupport> self(this);
    if (!servers) {
        serverHooks = {};
        return;
    }
    // Only the HTML server answers auto-insert; with any other ready server the local rule
    // closes the tag.
    serverHooks.autoInsertReady = [client, self] {
        return client && self && self->m_document.id == QLatin1String("html") && client->isReady(self->m_document);
    };
    serverHooks.syncNow = [client, self](const QString& text, std::function<void()> done) {
        if (client && self)
            self->syncServer(*client, text, std::move(done));
    };
    serverHooks.autoInsert = [client, self](LSPPosition position, const QString& kind,
                                            std::function<void(std::optional<QString>)> done) {
        if (!client || !self) {
            // Answering with nothing still completes the request for the caller.
            done(std::nullopt);
            return;
        }
        client->autoInsert(self->m_url, self->m_document, position, kind, std::move(done));
    };
    serverHooks.diagnostics = [client, self] {
        return client && self ? client->diagnostics().value(self->m_url) : QList<LSPDiagnostic>{};
    };
    serverHooks.supportsCodeActions = [client, self] {
        return client && self && client->supports(LanguageServers::Feature::codeAction, self->m_document);
    };
    serverHooks.hover = [client, self](LSPPosition position, std::function<void(std::optional<QString>)> done) {
        if (!client || !self) {
            done(std::nullopt);
            return;
        }
        client->hover(self->m_url, self->m_document, position, std::move(done));
    };
    serverHooks.supportsSignatureHelp = [client, self] {
        return client && self && client->supports(LanguageServers::Feature::signatureHelp, self->m_document);
    };
    serverHooks.signatureTriggers = [client, self] {
        return client && self ? client->signatureTriggerCharacters(self->m_document) : QSet<QString>{};
    };
    serverHooks.signatureHelp = [client, self](LSPPosition position, std::function<void(std::optional<JSONValue>)> done) {
        if (!client || !self) {
            done(std::nullopt);
            return;
        }
        client->signatureHelp(self->m_url, self->m_document, position, std::move(done));
    };
    serverHooks.documentHighlights = [client, self](LSPPosition position, std::function<void(QList<LSPRange>)> done) {
        if (!client || !self) {
            done({});
            return;
        }
        // Support may be settled later, so both pointers are tested again inside. The callback is
        // captured by copy because either outcome uses it. An empty list stands for no support as
        // well as for no highlights.
        client->awaitSupport(LanguageServers::Feature::documentHighlight, self->m_document,
                             [client, self, position, done](bool supported) {
                                 if (!supported || !client || !self) {
                                     done({});
                                     return;
                                 }
                                 client->documentHighlights(self->m_url, self->m_document, position, done);
                             });
    };
    serverHooks.linkedEditingRanges = [client, self](LSPPosition position, std::function<void(QList<LSPRange>)> done) {
        if (!client || !self) {
            done({});
            return;
        }
        // Same two-step wait as for the highlights, with an empty list when the feature is not
        // supported.
        client->awaitSupport(LanguageServers::Feature::linkedEditingRange, self->m_document,
                             [client, self, position, done](bool supported) {
                                 if (!supported || !client || !self) {
                                     done({});
                                     return;
                                 }
                                 client->linkedEditingRanges(self->m_url, self->m_document, position, done);
                             });
    };
}

void EditorLanguageSupport::installKeyHandlers()
{
    QPointer<EditorLanguageSupport> self(this);
    keyHandlers.autoCloseTagLater = [self] {
        // The zero timer runs once control is back in the event loop, so the key being handled can
        // reach the text before the tag is looked for.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->autoCloseTagAtCursor();
        });
    };
    keyHandlers.splitTagPair = [self] { return self && self->splitTagPairAtCursor(); };
    keyHandlers.jumpToField = [self](bool backwards) { return self && self->jumpToNextField(backwards); };
    keyHandlers.endFieldSession = [self] { return self && self->endFieldSession(); };
    keyHandlers.expandEmmet = [self] { return self && self->expandEmmetAtCursor(); };
    // Asking whether the help is shown, like hiding it, tests the member first and so works before
    // any help exists.
    keyHandlers.signatureShown = [self] { return self && self->m_signatureHelp && self->m_signatureHelp->isShown(); };
    keyHandlers.requestSignature = [self] {
        if (self)
            self->signatureHelp().request();
    };
    keyHandlers.hideSignature = [self] {
        if (self && self->m_signatureHelp)
            self->m_signatureHelp->hide();
    };
}

} // namespace wexly
