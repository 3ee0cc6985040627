// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/LinkedEditing.h"

#include "services/platform/Clock.h"
#include "ui/design/Theme.h"
#include "ui/editor/DocumentHighlighting.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QTimer>

#include <algorithm>

namespace wexly {

namespace {

// Marks the other occurrences of the word at the caret, and repeats an edit made in one of several
// linked names in the rest. Both controllers wait for the caret to rest, sync the text and ask the
// server; an answer counts only while its ask number is current and the text unchanged. For linked
// names, `accepted` checks the ranges, `textReplaced` queues edits, and `mirrorPending` repeats
// them where `plan` says, at the end of the event-loop turn or sooner through `flush`. Ranges are
// in UTF-16 units and become bytes only at the editor calls.
constexpr qsizetype linkedRangeLimit = 64;
// Bounds the conversion and drawing for a huge answer; ranges past it are dropped.
constexpr qsizetype highlightLimit = 5000;

} // namespace

// Returns the ranges in text order, or none if a single one is unfit. The whole set is refused
// because linking only part of it would leave the names unequal after the first edit.
std::optional<QList<TextRange>> LinkedEditing::accepted(const QList<TextRange>& ranges, const QString& text)
{
    if (ranges.size() < 2 || ranges.size() > linkedRangeLimit)
        return std::nullopt;
    QList<TextRange> sorted = ranges;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TextRange& a, const TextRange& b) { return a.location < b.location; });
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const TextRange& r = sorted[i];
        if (r.location < 0 || r.length < 0 || r.end() > text.size())
            return std::nullopt;
        // Touching ranges pass, overlapping ones do not: 3 to 6 and 6 to 9 are accepted, 3 to 6
        // and 5 to 8 are refused.
        if (i > 0 && sorted[i - 1].end() > r.location)
            return std::nullopt;
        // Equal text is what lets an offset inside one name stand for the same place in the
        // others.
        if (QStringView(text).mid(r.location, r.length) != QStringView(text).mid(sorted[0].location, sorted[0].length))
            return std::nullopt;
    }
    return sorted;
}

// The ranges are those before the edit, while `length` is that of the text after it. For names of
// 3 at 1 and 10, inserting one character at 4 gives inner 3 and delta 1: the mirror goes to 10 + 3
// + 1 = 14, and the new ranges are 4 long at 1 and 11.
std::optional<LinkedEditing::Plan> LinkedEditing::plan(const QList<TextRange>& ranges, const TextRange& edit,
                                                      qsizetype insertedLength, qsizetype length)
{
    qsizetype held = -1;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const TextRange& r = ranges[i];
        // An insertion right at a name's end belongs to it, so typing on extends the name; a
        // deletion starting there removes what follows and does not. Where two names touch, the
        // first one takes the insertion.
        if ((r.location <= edit.location && edit.location < r.end()) || (edit.length == 0 && edit.location == r.end())) {
            held = i;
            break;
        }
    }
    if (held < 0 || edit.end() > ranges[held].end())
        return std::nullopt;
    const TextRange primary = ranges[held];
    const qsizetype delta = insertedLength - edit.length;
    const qsizetype inner = edit.location - primary.location;
    Plan out;
    qsizetype current = length;
    // Going from last to first means a repeat never shifts the places of the repeats still to be
    // made.
    for (qsizetype i = ranges.size() - 1; i >= 0; --i) {
        if (i == held)
            continue;
        const TextRange& other = ranges[i];
        // The edit is already in the text, so only names after it have moved by `delta`.
        const qsizetype target = other.location + inner + (edit.location < other.location ? delta : 0);
        // A mirror that would reach past the text as it then stands is left out.
        if (target + edit.length > current)
            continue;
        out.mirrors.append({target, edit.length});
        current += delta;
    }
    qsizetype shift = 0;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        TextRange r = ranges[i];
        // Each name before this one has changed by `delta`, the edited one included, so the third
        // of three moves by twice that.
        r.location += shift;
        r.length = std::max<qsizetype>(0, r.length + delta);
        out.ranges.append(r);
        shift += delta;
    }
    return out;
}

// These characters cannot be part of a tag name. An empty name does not end linking, so a name can
// be deleted whole and typed anew.
bool LinkedEditing::endsLinking(QStringView name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) {
        return c.isSpace() || c == u'<' || c == u'>' || c == u'/';
    });
}

// ---- occurrences

OccurrenceHighlighter::OccurrenceHighlighter(EditorLanguageSupport& support) : m_support(&support) {}

OccurrenceHighlighter::~OccurrenceHighlighter() = default;

bool OccurrenceHighlighter::isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'-';
}

// Old marks go at once, and new ones come after a rest. Resetting the ask to 0 turns away an
// answer still on its way, since real asks count from 1.
void OccurrenceHighlighter::cursorMoved()
{
    m_rest.reset();
    m_ask = 0;
    clear();
    EditorLanguageSupport* support = m_support;
    if (!support || !support->serverHooks.documentHighlights)
        return;
    static quint64 asks = 0;
    const quint64 ask = ++asks;
    m_ask = ask;
    QPointer<OccurrenceHighlighter> self(this);
    m_rest = Clock::shared().startSingleShot(restMs, [self, ask] {
        if (!self || self->m_ask != ask || !self->m_support)
            return;
        EditorLanguageSupport& s = *self->m_support;
        const QList<EditorSelection> all = s.selections();
        if (!s.controller() || all.isEmpty() || all.first().anchor != all.first().caret)
            return;
        const QString text = s.text();
        const qsizetype cursor = std::clamp<qsizetype>(all.first().caret, 0, text.size());
        // The tested character is the one after the caret, or the last one when the caret is at
        // the end of the text: in "foo" caret 1 tests index 1, and caret 3 tests index 2. Empty
        // text gives 0 and stops here.
        const qsizetype probe = std::min<qsizetype>(text.size(), cursor + 1);
        if (probe == 0 || !isWordCharacter(text.at(probe - 1)))
            return;
        // The server must hold the very text in which the position is counted.
        if (s.serverHooks.syncNow)
            s.serverHooks.syncNow(text, {});
        s.serverHooks.documentHighlights(TextPositions(text).position(cursor), [self, ask, text](QList<LSPRange> found) {
            if (!self || self->m_ask != ask || !self->m_support || !self->m_support->controller() ||
                self->m_support->text() != text)
                return;
            const TextPositions positions(text);
            QList<TextRange> ranges;
            for (const LSPRange& range : found.mid(0, highlightLimit)) {
                const TextRange r = positions.range(range);
                if (r.length > 0)
                    ranges.append(r);
            }
            self->draw(ranges);
        });
    });
}

void OccurrenceHighlighter::clear()
{
    EditorLanguageSupport* support = m_support;
    SourceEditorView* view = support ? support->controller() : nullptr;
    if (!view)
        return;
    view->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
    view->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
}

void OccurrenceHighlighter::draw(const QList<TextRange>& ranges)
{
    clear();
    SourceEditorView* view = m_support ? m_support->controller() : nullptr;
    // A single range is the word at the caret alone, so nothing is drawn; the old marks are gone
    // by then.
    if (!view || ranges.size() < 2)
        return;
    QColor ink = Theme::resolve(Theme::ink(), view);
    view->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, static_cast<unsigned long>(indicator), long(QsciScintillaBase::INDIC_ROUNDBOX));
    view->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, static_cast<unsigned long>(indicator), ink);
    view->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, static_cast<unsigned long>(indicator), 26L);
    view->SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, static_cast<unsigned long>(indicator), 0L);
    view->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, static_cast<unsigned long>(indicator), 1L);
    view->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
    for (const TextRange& r : ranges) {
        // Both ends are converted, as the length in bytes can differ from that in UTF-16 units:
        // "é" is one unit and two bytes.
        const int from = EditorOffsets::toBytes(*view, int(r.location));
        const int to = EditorOffsets::toBytes(*view, int(r.end()));
        view->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), long(to - from));
    }
}

// Reads the marks back from the view by walking the indicator's runs, filled and unfilled in turn.
// Marks that touch form one run and come back as one range.
QList<TextRange> OccurrenceHighlighter::marks() const
{
    QList<TextRange> out;
    SourceEditorView* view = m_support ? m_support->controller() : nullptr;
    if (!view)
        return out;
    const long length = view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    long at = 0;
    while (at < length) {
        const long value = view->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, static_cast<unsigned long>(indicator), at);
        const long end = view->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, static_cast<unsigned long>(indicator), at);
        // A run that does not move forward would loop forever.
        if (end <= at)
            break;
        if (value) {
            const int from = EditorOffsets::toUtf16(*view, int(at));
            out.append({from, EditorOffsets::toUtf16(*view, int(end)) - from});
        }
        at = end;
    }
    return out;
}

// ---- linked editing

LinkedEditingController::LinkedEditingController(EditorLanguageSupport& support) : m_support(&support) {}

LinkedEditingController::~LinkedEditingController() = default;

// Ends linking and drops edits not yet repeated. The exchange releases the highlighting hold once
// per hold taken.
void LinkedEditingController::clear()
{
    m_rest.reset();
    m_ask = 0;
    m_ranges.clear();
    m_pending.clear();
    m_preedit = 0;
    if (std::exchange(m_holdsHighlighting, false) && m_support)
        m_support->highlighting().endHold();
}

void LinkedEditingController::cursorMoved()
{
    EditorLanguageSupport* support = m_support;
    if (!support || !support->serverHooks.linkedEditingRanges || !EditorLanguageSupport::handlesTags(support->document()))
        return;
    const QList<EditorSelection> all = support->selections();
    if (!support->controller() || all.isEmpty() || all.first().anchor != all.first().caret) {
        clear();
        return;
    }
    const qsizetype cursor = all.first().caret;
    // The caret moves through the uncommitted text; the commit decides.
    if (m_preedit > 0)
        return;
    // Both ends count as inside, so a caret resting at a name's end keeps the link and costs no
    // new ask.
    if (std::any_of(m_ranges.begin(), m_ranges.end(),
                    [&](const TextRange& r) { return r.location <= cursor && cursor <= r.end(); }))
        return;
    clear();
    static quint64 asks = 0;
    const quint64 ask = ++asks;
    m_ask = ask;
    QPointer<LinkedEditingController> self(this);
    m_rest = Clock::shared().startSingleShot(restMs, [self, ask, cursor] {
        if (!self || self->m_ask != ask || !self->m_support || !self->m_support->controller())
            return;
        EditorLanguageSupport& s = *self->m_support;
        const QString text = s.text();
        if (s.serverHooks.syncNow)
            s.serverHooks.syncNow(text, {});
        s.serverHooks.linkedEditingRanges(TextPositions(text).position(std::clamp<qsizetype>(cursor, 0, text.size())),
                                          [self, ask, text](QList<LSPRange> found) {
            if (!self || self->m_ask != ask || !self->m_support || !self->m_support->controller() ||
                self->m_support->text() != text)
                return;
            const TextPositions positions(text);
            QList<TextRange> ranges;
            // One range more than the limit is kept so that `accepted` sees 65 and refuses the
            // set, instead of linking the first 64 of a longer one.
            for (const LSPRange& range : found.mid(0, linkedRangeLimit + 1))
                ranges.append(positions.range(range));
            self->m_ranges = LinkedEditing::accepted(ranges, text).value_or(QList<TextRange>{});
        });
    });
}

void LinkedEditingController::textReplaced(const TextRange& edit, const QString& inserted)
{
    // The repeats made by `mirrorPending` must not be queued as new edits, or they would be
    // repeated in turn.
    if (m_isMirroring || m_ranges.isEmpty())
        return;
    EditorLanguageSupport* support = m_support;
    SourceEditorView* view = support ? support->controller() : nullptr;
    if (!view)
        return;
    // The view writes the uncommitted text into the document and takes it out again by undo,
    // which would take a repeat with it: only the committed text is repeated.
    if (view->hasMarkedText()) {
        // Uncommitted text that begins while typed edits still wait for their repeats ends
        // linking.
        if (!m_pending.isEmpty()) {
            clear();
            return;
        }
        if (m_preedit == 0)
            m_preeditStart = edit.location;
        // Follows the length of the uncommitted text: inserting 1 gives 1, and replacing that 1
        // with 2 gives 1 + 2 - 1 = 2.
        m_preedit = std::max<qsizetype>(0, m_preedit + inserted.size() - edit.length);
        return;
    }
    if (m_preedit > 0) {
        // The commit takes the uncommitted text out first; any other edit meanwhile ends linking.
        if (!inserted.isEmpty() || edit.location < m_preeditStart || edit.end() > m_preeditStart + m_preedit) {
            clear();
            return;
        }
        // Once the removals bring this to 0, the committed text arrives as an ordinary insertion
        // and is queued below.
        m_preedit -= edit.length;
        return;
    }
    // The view reports edits from inside its change notification, where the document takes no
    // further change: the repeats are made right after, in order.
    m_pending.append({edit, inserted});
    postTurn();
}

// However many edits a turn brings, one timer is posted; the flag falls when it fires.
void LinkedEditingController::postTurn()
{
    if (std::exchange(m_turnPosted, true))
        return;
    QPointer<LinkedEditingController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->endTurn();
    });
}

// The repeats come before the hold ends, so that the edit and its repeats are parsed together.
void LinkedEditingController::endTurn()
{
    m_turnPosted = false;
    mirrorPending();
    if (std::exchange(m_holdsHighlighting, false) && m_support)
        m_support->highlighting().endHold();
}

// Repeats left from the previous key are made first, which may itself end linking, hence the look
// at the ranges afterwards. The turn is posted even if the key edits nothing, because `endTurn` is
// what releases the hold.
void LinkedEditingController::keyComing()
{
    flush();
    EditorLanguageSupport* support = m_support;
    if (m_ranges.isEmpty() || !support || !support->controller())
        return;
    // Without the hold the key's edit is parsed at once, and each repeat again.
    if (!m_holdsHighlighting) {
        support->highlighting().hold();
        m_holdsHighlighting = true;
    }
    postTurn();
}

void LinkedEditingController::mirrorPending()
{
    QList<std::pair<TextRange, QString>> edits = std::exchange(m_pending, {});
    EditorLanguageSupport* support = m_support;
    SourceEditorView* view = support ? support->controller() : nullptr;
    if (!view || edits.isEmpty())
        return;
    m_isMirroring = true;
    bool repeated = false;
    // The text already holds every edit of the batch; each is repeated in turn, its repeats
    // placed past the batch's later edits, which in turn move past the repeats.
    for (qsizetype k = 0; k < edits.size() && !m_ranges.isEmpty(); ++k) {
        const auto& [edit, inserted] = edits[k];
        qsizetype later = 0;
        for (qsizetype j = k + 1; j < edits.size(); ++j)
            later += edits[j].second.size() - edits[j].first.length;
        // Taking off the later edits' growth gives the length right after edit k: two insertions
        // of 1 that made the text 16 long leave 15 for the first.
        const auto plan = LinkedEditing::plan(m_ranges, edit, inserted.size(), EditorOffsets::utf16Length(*view) - later);
        if (!plan) {
            // An edit not wholly inside one name ends linking, and the rest of the batch goes
            // unrepeated.
            m_ranges.clear();
            break;
        }
        const QByteArray bytes = inserted.toUtf8();
        for (const LinkedEditing::Replacement& r : plan->mirrors) {
            // The planned place knows nothing of the later edits. With names of 3 at 1 and 10 and
            // characters typed at 4 and 5, the first repeat is planned at 14 but goes to 15, as
            // the second character already stands before it.
            qsizetype target = r.location;
            for (qsizetype j = k + 1; j < edits.size(); ++j)
                if (edits[j].first.location < target)
                    target += edits[j].second.size() - edits[j].first.length;
            // Converted afresh for each repeat, since the one before may have moved the bytes.
            const int from = EditorOffsets::toBytes(*view, int(target));
            const int to = EditorOffsets::toBytes(*view, int(target + r.length));
            view->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), long(to));
            view->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
            repeated = true;
            for (qsizetype j = k + 1; j < edits.size(); ++j)
                if (r.location < edits[j].first.location)
                    edits[j].first.location += inserted.size() - r.length;
        }
        m_ranges = plan->ranges;
        // Until the last edit is handled the ranges leave out later edits and do not match the
        // text on screen, so the names cannot be read yet.
        if (k + 1 < edits.size())
            continue;
        // Only the names are read: the whole text would cost a copy of it per key.
        const qsizetype length = EditorOffsets::utf16Length(*view);
        for (const TextRange& r : std::as_const(m_ranges))
            if (r.end() > length ||
                LinkedEditing::endsLinking(view->text(EditorOffsets::toBytes(*view, int(r.location)),
                                                      EditorOffsets::toBytes(*view, int(r.end()))))) {
                m_ranges.clear();
                break;
            }
    }
    m_isMirroring = false;
    // The repeats' own changes were not reported one by one: the text is reported once.
    if (repeated)
        support->textDidChange();
}

// Makes waiting repeats now. A turn already posted still runs, finds the queue empty and releases
// the hold.
void LinkedEditingController::flush()
{
    if (!m_pending.isEmpty())
        mirrorPending();
}

} // namespace wexly
