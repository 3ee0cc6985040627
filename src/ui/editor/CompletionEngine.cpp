// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/CompletionEngine.h"

#include "domain/completion/CompletionPlace.h"
#include "domain/completion/Graphemes.h"
#include "domain/completion/Snippet.h"
#include "services/completion/DocumentWords.h"
#include "services/completion/LocalCompletions.h"
#include "services/completion/SnippetStore.h"
#include "services/platform/TraceLog.h"

#include <QtCore/QDateTime>

namespace wexly {

// Decides when a completion list opens, what it holds and what accepting a row does to the text.
// Edits and cursor moves arrive from the host and either start a session at an anchor, refresh the
// running one or close it. Local rows are filled in at once, while a server request runs beside
// them and its answer is merged into the same session later. After each change the session's
// visible rows go to the presenter, whose select and apply callbacks lead back here. Late answers
// are checked against the engine's life, the request and the session before they touch anything.
CompletionPresenter::~CompletionPresenter() = default;

namespace {

// An empty or reversed range, or one outside the text, gives an empty query. A cursor standing on
// the anchor is the usual case.
QString query(qsizetype from, qsizetype to, const QString& text)
{
    if (from >= to || from < 0 || to > text.size())
        return {};
    return text.mid(from, to - from);
}

// Relies on the list of starts ending with the end of the text: for "ab" it is 0, 1, 2, and the
// entry before the last begins the last character. Fewer than two entries mean there is no
// character.
QString lastCharacter(const QString& text)
{
    const QList<qsizetype> starts = CompletionText::characterStarts(text);
    if (starts.size() < 2)
        return {};
    return text.mid(starts[starts.size() - 2]);
}

} // namespace

CompletionEngine::CompletionEngine(CompletionHost host, std::unique_ptr<CompletionPresenter> presenter)
    : m_host(std::move(host)), m_presenter(std::move(presenter))
{
    // The callbacks hold only a weak reference, which expires with the engine. They must test it
    // before reading any member.
    const std::weak_ptr<bool> alive = m_alive;
    m_presenter->onSelect = [this, alive](qsizetype row) {
        if (alive.expired() || !m_session)
            return;
        m_session->select(row);
        resolveDocumentation();
    };
    // Accepting a row from the list selects it first, so that applySelected() takes the same path
    // as for the keyboard.
    m_presenter->onApply = [this, alive](qsizetype row) {
        if (alive.expired() || !m_session)
            return;
        m_session->select(row);
        applySelected();
    };
}

CompletionEngine::~CompletionEngine()
{
    if (m_cancelRequest)
        m_cancelRequest();
}

// The hyphen counts as part of a word, so typing font-size keeps one session. In CSS it is a
// trigger too, but textReplaced() tests for word characters first.
bool CompletionEngine::isWordCharacter(QStringView character)
{
    return CompletionText::isLetterOrNumber(character) || character == u"_" || character == u"$" || character == u"-";
}

CompletionPlace::Rules CompletionEngine::rules() const
{
    if (m_host.highlighting == u"html" || m_host.highlighting == u"jsx" || m_host.highlighting == u"tsx")
        return CompletionPlace::Rules::markup;
    if (m_host.highlighting == u"css")
        return CompletionPlace::Rules::css;
    return CompletionPlace::Rules::none;
}

// The host's functions may be unset, so both are tested before supports() is called.
bool CompletionEngine::serverSupports() const
{
    return m_host.server.supports && m_host.server.complete && m_host.server.supports();
}

// The characters added for CSS and markup apply without a server too, so the local rows can open
// on them.
QSet<QString> CompletionEngine::triggerCharacters() const
{
    QSet<QString> characters = m_host.server.triggerCharacters ? m_host.server.triggerCharacters() : QSet<QString>();
    if (m_host.highlighting == u"css")
        characters += QSet<QString>{QStringLiteral(":"), QStringLiteral("-"), QStringLiteral("@")};
    else if (rules() == CompletionPlace::Rules::markup)
        characters += QSet<QString>{QStringLiteral("<"), QStringLiteral("/"), QStringLiteral("\""), QStringLiteral("="),
                                    QStringLiteral(" ")};
    return characters;
}

void CompletionEngine::textReplaced(const TextRange& range, const QString& inserted, std::optional<qsizetype> caret)
{
    if (!m_host.text)
        return;
    // Text still being composed by an input method, and text put back by undo or redo, is not
    // typing and must not open or feed a list.
    if ((m_host.hasMarkedText && m_host.hasMarkedText()) || (m_host.isUndoingOrRedoing && m_host.isUndoingOrRedoing())) {
        close();
        return;
    }
    const QList<qsizetype> cursors = m_host.cursors ? m_host.cursors() : QList<qsizetype>();
    const qsizetype cursor = caret ? *caret : cursors.isEmpty() ? range.location + range.length : cursors.first();
    if (inserted.isEmpty()) {
        // A deletion never opens a list, since refresh() does nothing without a session. With the
        // anchor at 10, a cursor at 9 has left the word and closes it.
        if (m_session && cursor < m_session->anchor())
            close();
        else
            refresh(cursor);
        return;
    }
    TraceLog::trace(u"completion", [&] {
        return QStringLiteral("打った \"%1\" at=%2 会話=%3").arg(inserted).arg(cursor).arg(m_session ? u"true" : u"false");
    });
    // Only the last character of an insertion decides, so pasting "foo(" is judged by the bracket.
    // A word character continues a running session, a trigger character replaces it with a new
    // one, and anything else ends it.
    const QString last = lastCharacter(inserted);
    if (isWordCharacter(last)) {
        if (m_session)
            refresh(cursor);
        else
            start(cursor, std::nullopt);
    } else if (triggerCharacters().contains(last)) {
        start(cursor, last);
    } else {
        close();
    }
}

void CompletionEngine::selectionChanged(const QList<qsizetype>& locations)
{
    if (!m_session || locations.isEmpty())
        return;
    // The list belongs to one cursor at or shortly after the anchor; several cursors, or one that
    // has moved away, end the session.
    if (locations.size() > 1 || locations.first() < m_session->anchor()
        || locations.first() > m_session->anchor() + maximumDrift) {
        close();
        return;
    }
    refresh(locations.first());
}

void CompletionEngine::requestManually()
{
    if (!m_host.text || !m_host.cursors)
        return;
    const QList<qsizetype> cursors = m_host.cursors();
    // No trigger is passed, so the anchor comes from the place in the text, and a list can open
    // with nothing typed yet.
    if (!cursors.isEmpty())
        start(cursors.first(), std::nullopt);
}

void CompletionEngine::start(qsizetype cursor, const std::optional<QString>& trigger)
{
    if (!m_host.text)
        return;
    const QString text = m_host.text();
    const CompletionPlace place = CompletionPlace::at(cursor, text, rules());
    // Right after a trigger with nothing typed, the new word begins at the cursor: for a cursor at
    // 12 the anchor is 12 and the query is empty. Otherwise the anchor is that of the place found
    // in the text.
    const qsizetype anchor = !trigger || place.typed.length > 0 ? place.anchor() : cursor;
    CompletionSession session(anchor, cursor);
    session.update(std::max(cursor, anchor), query(anchor, cursor, text));
    // The session must be stored before the next two calls: fillLocal() writes into it and
    // askServer() remembers its anchor.
    m_session = std::move(session);
    fillLocal(place, cursor, text);
    askServer(cursor, trigger);
    present();
}

void CompletionEngine::refresh(qsizetype cursor)
{
    if (!m_session || !m_host.text)
        return;
    if (cursor < m_session->anchor()) {
        close();
        return;
    }
    const QString text = m_host.text();
    const QString typed = query(m_session->anchor(), cursor, text);
    // White space between the anchor and the cursor means that the word has ended, so the session
    // does too.
    for (const QChar c : typed) {
        if (c.isSpace()) {
            close();
            return;
        }
    }
    m_session->update(cursor, typed);
    const bool incomplete = m_session->isIncomplete();
    fillLocal(CompletionPlace::at(cursor, text, rules()), cursor, text);
    const bool hasServerItems = m_session->holds(Suggestion::Source::server);
    // A list the server marked incomplete must be asked for again as the query grows. Without
    // server rows a new request goes out on every refresh, and askServer() cancels the one before
    // it.
    if (incomplete || (!hasServerItems && serverSupports()))
        askServer(cursor, std::nullopt);
    present();
}

void CompletionEngine::fillLocal(const CompletionPlace& place, qsizetype cursor, const QString& text)
{
    if (!m_session)
        return;
    QList<Suggestion> emmet;
    if (place.allowsEmmet() && m_host.emmetCandidate)
        if (const std::optional<CompletionProviders::EmmetCandidate> candidate = m_host.emmetCandidate(text, cursor))
            emmet.append(CompletionProviders::emmet(*candidate, CompletionProviders::emmetId));
    const bool hasServerItems = m_session->holds(Suggestion::Source::server);
    QList<LocalCompletions::Item> data;
    QList<LocalCompletions::Item> words;
    // While server rows are present, the data and word lists stay empty, and replaceLocal() below
    // receives them that way. Emmet and snippet rows are offered beside the server's.
    if (!hasServerItems) {
        if (m_host.highlighting == u"css")
            data = LocalCompletions::cssItems(text, cursor);
        else if (m_host.highlighting == u"html")
            data = LocalCompletions::htmlItems(text, cursor).value_or(QList<LocalCompletions::Item>());
        if (place.allowsDocumentWords() && m_host.suggestsWords && m_host.words)
            words = m_host.words->items(text, cursor, {place.typed.location, place.typed.length});
    }
    QList<Suggestion> snippets;
    // Snippets need at least one typed character, so a trigger or a manual request alone lists
    // none.
    if (place.typed.length > 0 && place.allowsDocumentWords() && m_host.snippets) {
        const QList<UserSnippet> found = m_host.snippets->snippets(m_host.languageID);
        // The selection and the clipboard are read only when there is a snippet that could use
        // them.
        if (!found.isEmpty()) {
            SnippetVariables::Context context;
            context.fileURL = m_host.fileURL;
            context.projectRoot = m_host.snippets->projectRoot();
            context.selectedText = m_host.selectedText ? m_host.selectedText() : QString();
            context.clipboard = m_host.clipboard ? m_host.clipboard() : QString();
            // An empty comment marker is left unset in the context instead of being passed on as
            // an empty string.
            if (m_host.lineComment && !m_host.lineComment->isEmpty())
                context.lineComment = m_host.lineComment;
            if (m_host.blockComment && !m_host.blockComment->first.isEmpty())
                context.blockComment = m_host.blockComment;
            context.now = QDateTime::currentDateTime();
            snippets = CompletionProviders::snippets(found, context, CompletionProviders::snippetBase);
        }
    }
    // Each source numbers its rows from a base of its own, since rows are later told apart by id
    // alone.
    m_session->replaceLocal(std::move(emmet), std::move(snippets), CompletionProviders::fromData(data, CompletionProviders::dataBase),
                            CompletionProviders::fromData(words, CompletionProviders::wordBase));
}

void CompletionEngine::askServer(qsizetype cursor, const std::optional<QString>& trigger)
{
    if (!serverSupports())
        return;
    // Cancelling may come too late to stop an answer; one that carries an older number is dropped
    // when it arrives.
    const qint64 generation = ++m_generation;
    const std::optional<qsizetype> anchor = m_session ? std::optional(m_session->anchor()) : std::nullopt;
    // The member is emptied before the call, so the same request cannot be cancelled twice, even
    // if cancelling leads back here.
    if (m_cancelRequest)
        std::exchange(m_cancelRequest, {})();
    const QString text = m_host.text();
    // Shared with the answer's handler, so that the ranges in the answer are converted with the
    // text that was sent, not with what the editor holds by then.
    auto positions = std::make_shared<TextPositions>(text);
    const LSPPosition position = positions->position(std::clamp<qsizetype>(cursor, 0, text.size()));
    const std::weak_ptr<bool> alive = m_alive;
    m_cancelRequest = m_host.server.complete(
        text, position, trigger, [this, alive, generation, anchor, positions](QList<LSPCompletionItem> items, bool isIncomplete) {
            // The weak reference comes first because the other tests read members. An answer is
            // used only if it is the newest and the session still begins at the anchor it was
            // asked for.
            if (alive.expired() || generation != m_generation || !m_session || !anchor || m_session->anchor() != *anchor)
                return;
            m_cancelRequest = {};
            QList<Suggestion> suggestions = CompletionProviders::fromServer(items, *positions, CompletionProviders::serverBase);
            // An empty answer leaves the local rows in place.
            const bool any = !suggestions.isEmpty();
            m_session->replace(std::move(suggestions), Suggestion::Source::server, isIncomplete);
            // Server candidates push out the HTML and CSS data, and the document's words, which
            // the next keystroke would drop anyway: a name the server knows is listed once.
            if (any) {
                m_session->replace({}, Suggestion::Source::data, false);
                m_session->replace({}, Suggestion::Source::word, false);
            }
            TraceLog::trace(u"completion", [&] {
                return QStringLiteral("server %1 件（incomplete=%2）→ 表示 %3 件")
                    .arg(items.size())
                    .arg(isIncomplete ? u"true" : u"false")
                    .arg(m_session->visible().size());
            });
            present();
        });
}

void CompletionEngine::present()
{
    if (!m_session || !m_host.text) {
        close();
        return;
    }
    TraceLog::trace(u"completion", [&] {
        return QStringLiteral("表示 query=\"%1\" 候補=%2/%3")
            .arg(m_session->query())
            .arg(m_session->visible().size())
            .arg(m_session->items().size());
    });
    const QList<Suggestion>& visible = m_session->visible();
    // A single row equal to the query has nothing to add, as when "color" is typed and only
    // "color" is left. Only the presenter is closed here: the session lives on, so more typing or
    // a late server answer can bring the list back.
    if (visible.isEmpty() || (visible.size() == 1 && visible.first().filterText == m_session->query())) {
        m_presenter->close();
        return;
    }
    // The rectangle is taken at the anchor, not at the cursor, so the list stays put while the
    // word grows.
    const std::optional<QRect> caret = m_host.caretRect ? m_host.caretRect(m_session->anchor()) : std::nullopt;
    if (!caret) {
        m_presenter->close();
        return;
    }
    m_presenter->show(visible, m_session->query(), m_session->selection(), *caret);
    resolveDocumentation();
}

bool CompletionEngine::handleKey(int key)
{
    // A session can exist with its list hidden; the keys then belong to the editor. True means
    // that the key was used up here.
    if (!m_presenter->isVisible() || !m_session)
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        applySelected();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Down:
        move(1);
        return true;
    case Qt::Key_Up:
        move(-1);
        return true;
    case Qt::Key_PageDown:
        move(10);
        return true;
    case Qt::Key_PageUp:
        move(-10);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // These keys end the completion but still have to move the caret, so the editor gets them
        // as well.
        close();
        return false;
    default:
        return false;
    }
}

void CompletionEngine::move(qsizetype delta)
{
    if (!m_session)
        return;
    m_session->move(delta);
    m_presenter->select(m_session->selection());
}

bool CompletionEngine::commitIfCommitCharacter(const QString& characters)
{
    if (!m_session)
        return false;
    const Suggestion* selected = m_session->selected();
    if (!selected || !selected->commitCharacters.contains(characters))
        return false;
    // The name is already typed in full, so there is nothing to insert; false lets the character
    // be typed as usual.
    if (selected->filterText == m_session->query()) {
        close();
        return false;
    }
    applySelected();
    return true;
}

void CompletionEngine::applySelected()
{
    if (!m_session || !m_session->selected() || !m_host.applyCompletion) {
        close();
        return;
    }
    // Copied, because close() below destroys the session that owns the row.
    const Suggestion row = *m_session->selected();
    TextRange range = m_session->replacementRange(row);
    // A server's range must stay on the cursor's line: one from an earlier line is replaced
    // from the anchor, so a faulty server cannot wipe the text above.
    if (range.location < m_session->anchor() && m_host.text) {
        const QString text = m_host.text();
        const QStringView before = QStringView(text).mid(range.location, m_session->anchor() - range.location);
        // With the anchor at 40, the cursor at 43 and a range starting at 30, a line break in
        // between changes the range to start 40, length 3. Without a line break the earlier start
        // is kept.
        if (before.contains(u'\n') || before.contains(u'\r'))
            range = {m_session->anchor(), m_session->cursor() - m_session->anchor()};
    }
    TraceLog::trace(u"completion", [&] {
        return QStringLiteral("確定 %1（%2）範囲={%3, %4} 文字=\"%5\"")
            .arg(row.label)
            .arg(int(row.source))
            .arg(range.location)
            .arg(range.length)
            .arg(row.edit.text.left(40));
    });
    QList<TextEdit> additional = row.edit.additionalEdits;
    // The item's own additional edits come first. Those from resolving are used only if the last
    // resolved row is this one; if its answer has not come yet, the row is applied without them.
    if (additional.isEmpty() && m_resolved && m_resolved->first == row.id)
        additional = m_resolved->second.additionalTextEdits;
    // Comes after m_resolved is read, since closing clears it, and before the host changes the
    // text, so an edit reported back meets no open session.
    close();
    if (row.edit.isSnippet) {
        const Snippet::Parsed parsed = Snippet::parse(row.edit.text);
        QList<TextRange> fields;
        for (const CompletionRange& field : parsed.fields)
            fields.append({field.location, field.length});
        m_host.applyCompletion(parsed.text, range, fields, parsed.cursorOffset, additional);
        return;
    }
    // Without an offset of its own the caret goes to the end of the inserted text: 5 for "color".
    m_host.applyCompletion(row.edit.text, range, row.edit.fields, row.edit.cursorOffset.value_or(row.edit.text.size()),
                           additional);
}

// Can be called at any time, also with nothing open. Dropping the session and setting m_resolving
// to -1 makes answers still on their way go unused.
void CompletionEngine::close()
{
    if (m_cancelRequest)
        std::exchange(m_cancelRequest, {})();
    m_session.reset();
    m_resolved.reset();
    m_resolving = -1;
    m_presenter->close();
}

void CompletionEngine::resolveDocumentation()
{
    if (!m_session || !m_host.server.resolve)
        return;
    const Suggestion* row = m_session->selected();
    // Every selected server row is resolved once, also one with documentation: some servers
    // give an item's additional edits only when it is resolved.
    if (!row || !row->lspItem || row->id == m_resolving || (m_resolved && m_resolved->first == row->id))
        return;
    const qint64 id = row->id;
    const bool documented = row->documentation.has_value();
    // Set before the request, so that an answer given during the call itself already matches.
    m_resolving = id;
    const std::weak_ptr<bool> alive = m_alive;
    m_host.server.resolve(*row->lspItem, [this, alive, id, documented](std::optional<LSPCompletionItem> resolved) {
        // Selecting another server row in the meantime replaces m_resolving, so the answer for the
        // earlier row is dropped.
        if (alive.expired() || m_resolving != id)
            return;
        m_resolving = -1;
        // A failed attempt leaves m_resolved alone, so the row is asked for again the next time
        // this runs with it selected.
        if (!resolved)
            return;
        // Stored even for a row that has documentation, because applySelected() reads the
        // additional edits from here. Only the documentation on display is left as it was.
        m_resolved = std::pair(id, *resolved);
        if (documented)
            return;
        if (const std::optional<Suggestion::Documentation> shown = CompletionProviders::documentation(*resolved))
            m_presenter->updateDocumentation(id, *shown);
    });
}

} // namespace wexly
