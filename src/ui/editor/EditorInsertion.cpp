// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorLanguageSupport.h"

#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SourceEditorView.h"

#include <algorithm>

namespace wexly {

// Changes the document's text and places the caret or selection for completions and Emmet
// expansions, and finds the word or abbreviation around the caret. Ranges arrive in UTF-16 units,
// are clamped to the text and become byte positions just before Scintilla is called. An insertion
// replaces its range first, then either starts a field session or sets a plain caret and drops the
// old session. The session remembers the text's length and the end of the selected field, from
// which the next jump works out how far the remaining fields have moved.
void EditorLanguageSupport::replaceText(const TextRange& range, const QString& text)
{
    SourceEditorView* view = m_controller;
    if (!view)
        return;
    const int length = EditorOffsets::utf16Length(*view);
    const int start = int(std::clamp<qsizetype>(range.location, 0, length));
    const int end = int(std::clamp<qsizetype>(range.end(), start, length));
    const QByteArray bytes = text.toUtf8();
    view->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(EditorOffsets::toBytes(*view, start)),
                        long(EditorOffsets::toBytes(*view, end)));
    view->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
}

void EditorLanguageSupport::setCaret(qsizetype offset)
{
    SourceEditorView* view = m_controller;
    if (!view)
        return;
    const int at = int(std::clamp<qsizetype>(offset, 0, EditorOffsets::utf16Length(*view)));
    // An empty selection also drops any further selections, so one caret remains.
    view->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(EditorOffsets::toBytes(*view, at)));
}

void EditorLanguageSupport::selectRange(const TextRange& range)
{
    SourceEditorView* view = m_controller;
    if (!view)
        return;
    const int length = EditorOffsets::utf16Length(*view);
    const int start = int(std::clamp<qsizetype>(range.location, 0, length));
    const int end = int(std::clamp<qsizetype>(range.end(), start, length));
    // Scintilla takes the caret first and the anchor second: the range {4, 3} puts the anchor at 4
    // and the caret at 7, so the caret stands at the end of the range.
    view->SendScintilla(QsciScintillaBase::SCI_SETSELECTION, static_cast<unsigned long>(EditorOffsets::toBytes(*view, end)),
                        long(EditorOffsets::toBytes(*view, start)));
}

bool EditorLanguageSupport::isFirstResponder() const
{
    SourceEditorView* view = m_controller;
    // Asks which widget the window would give the focus to, so the answer can be true while the
    // window itself is inactive.
    return view && view->window()->focusWidget() == view;
}

// The fields are relative to the inserted text and shift is where that text begins: {3, 2} with a
// shift of 10 becomes {13, 2}, and the session's anchor 15. Call it after the insertion, since the
// length recorded here is the base for later jumps, and with at least one field, since the first
// one is selected.
void EditorLanguageSupport::startFieldSession(const QList<TextRange>& fields, qsizetype shift)
{
    QList<TextRange> placed;
    placed.reserve(fields.size());
    for (const TextRange& field : fields)
        placed.append({field.location + shift, field.length});
    selectRange(placed.first());
    fieldSession = FieldSession{placed, 0, qsizetype(m_controller ? EditorOffsets::utf16Length(*m_controller) : 0),
                                placed.first().end()};
}

void EditorLanguageSupport::applyCompletion(const QString& text, const TextRange& range, const QList<TextRange>& fields,
                                            qsizetype cursorOffset, const QList<TextEdit>& additionalEdits)
{
    SourceEditorView* view = m_controller;
    if (!view || readOnly)
        return;
    // Edits after the range first (they move nothing before them), then the item, then the
    // edits before it, each group from the end backwards; edits touching the range are left out.
    const auto applyGroup = [&](bool after) {
        if (additionalEdits.isEmpty())
            return;
        // Read anew for each group, because the item has been inserted between the two calls.
        const QString now = this->text();
        const auto ordered = TextEdits::ordered(additionalEdits, TextPositions(now));
        if (!ordered)
            return;
        for (const TextEdits::Replacement& edit : *ordered) {
            // For a range from 10 to 14, an edit starting at 15 belongs to the first group and one
            // ending at 10 to the second. An edit starting at 14 belongs to neither.
            const bool keep = after ? edit.range.location > range.end() : edit.range.end() <= range.location;
            if (keep)
                replaceText(edit.range, edit.text);
        }
    };
    // The item and its additional edits become one undo step.
    view->beginUndoAction();
    applyGroup(true);
    replaceText(range, text);
    if (!fields.isEmpty()) {
        startFieldSession(fields, range.location);
    } else {
        // The cursor offset counts from the start of the item, and is held within the item's text.
        setCaret(range.location + std::clamp<qsizetype>(cursorOffset, 0, text.size()));
        fieldSession.reset();
    }
    // Runs last so that range.location still holds for the item and its fields. Text changed ahead
    // of the selection moves the selection along with it.
    applyGroup(false);
    view->endUndoAction();
}

bool EditorLanguageSupport::jumpToNextField(bool backwards)
{
    if (!fieldSession)
        return false;
    SourceEditorView* view = m_controller;
    const QList<EditorSelection> all = selections();
    if (!view || all.isEmpty()) {
        fieldSession.reset();
        return false;
    }
    FieldSession session = *fieldSession;
    const qsizetype length = EditorOffsets::utf16Length(*view);
    // How much the text has grown or shrunk since the last jump, taken as typing in the current
    // field.
    const qsizetype diff = length - session.length;
    const qsizetype end = std::max(all.first().anchor, all.first().caret);
    // The selection must still end near the current field. With the anchor at 15 and three
    // characters typed, ends from 15 to 19 pass; with two deleted, 13 to 16 pass. Anywhere else
    // the user has left the fields, and the session is over.
    if (end < session.anchor + std::min<qsizetype>(diff, 0) || end > session.anchor + std::max<qsizetype>(diff, 0) + 1) {
        fieldSession.reset();
        return false;
    }
    // With the anchor at 15 and a diff of 3, {13, 2} becomes {13, 5} and {20, 4} becomes {23, 4}.
    // A field that starts exactly at the anchor is moved, not grown, hence the order of the two
    // tests.
    for (TextRange& field : session.fields) {
        if (field.location >= session.anchor)
            field.location += diff;
        else if (field.end() >= session.anchor)
            field.length = std::max<qsizetype>(0, field.length + diff);
    }
    const int next = backwards ? session.current - 1 : session.current + 1;
    // Nothing lies before the first field. The stored session stays as it was, since only the
    // local copy has been adjusted, so a later jump still measures from the same base.
    if (next < 0)
        return false;
    if (next >= session.fields.size() || session.fields[next].end() > length) {
        fieldSession.reset();
        return false;
    }
    // The new field's end and the present length become the base for the next jump; they must be
    // stored together, or the next diff would be counted twice.
    selectRange(session.fields[next]);
    session.current = next;
    session.length = length;
    session.anchor = session.fields[next].end();
    fieldSession = session;
    return true;
}

bool EditorLanguageSupport::endFieldSession()
{
    if (!fieldSession)
        return false;
    fieldSession.reset();
    return true;
}

bool EditorLanguageSupport::expandEmmetAtCursor()
{
    if (!m_controller || readOnly || !isFirstResponder() || !emmetSyntax)
        return false;
    // Only a caret without a selection expands. A false return from any of these tests means the
    // text was left untouched.
    const QList<EditorSelection> all = selections();
    if (all.isEmpty() || all.first().anchor != all.first().caret)
        return false;
    const auto found = emmetAbbreviation(all.first().caret, text());
    if (!found)
        return false;
    const auto expansion = EmmetEngine::shared().expand(found->abbreviation, *emmetSyntax, indent.unit(), found->lineIndent);
    if (!expansion)
        return false;
    apply(*expansion, found->range);
    return true;
}

std::optional<EmmetAbbreviation> EditorLanguageSupport::emmetAbbreviation(qsizetype offset, const QString& text) const
{
    if (!emmetSyntax)
        return std::nullopt;
    const TextPositions positions(text);
    const qsizetype line = std::clamp<qsizetype>(positions.line(std::clamp<qsizetype>(offset, 0, text.size())), 0,
                                                 positions.lineCount() - 1);
    const TextRange content = positions.contentRange(line);
    const QString lineText = text.mid(content.location, content.length);
    const qsizetype column = std::clamp<qsizetype>(offset - content.location, 0, lineText.size());
    // At the start of a line there is nothing before the caret to expand.
    if (column == 0)
        return std::nullopt;
    const auto found = EmmetEngine::shared().extract(lineText, column, *emmetSyntax);
    if (!found || found->abbreviation.trimmed().isEmpty())
        return std::nullopt;
    // In markup a lone letter is left as text: typing "a" gives no abbreviation, while "ul" can.
    if (emmetSyntax->type == QLatin1String("markup") && found->abbreviation.size() == 1 && found->abbreviation.at(0).isLetter())
        return std::nullopt;
    // The line's leading spaces and tabs go with the abbreviation, and the engine receives them as
    // the line's indent.
    qsizetype blanks = 0;
    while (blanks < lineText.size() && (lineText.at(blanks) == u' ' || lineText.at(blanks) == u'\t'))
        ++blanks;
    // The engine's range counts from the start of the line: with the line at 40 and a find at 4,
    // the range begins at 44 in the document.
    return EmmetAbbreviation{found->abbreviation, {content.location + found->range.location, found->range.length},
                             lineText.left(blanks)};
}

// Field and cursor offsets count from the start of the expansion's text, so both are moved by
// replacing.location. The read-only test is left to the caller.
void EditorLanguageSupport::apply(const EmmetEngine::Expansion& expansion, const TextRange& replacing)
{
    if (!m_controller)
        return;
    replaceText(replacing, expansion.text);
    if (!expansion.fields.isEmpty()) {
        QList<TextRange> fields;
        for (const EmmetEngine::Range& field : expansion.fields)
            fields.append({field.location, field.length});
        startFieldSession(fields, replacing.location);
    } else {
        setCaret(replacing.location + expansion.cursor);
        fieldSession.reset();
    }
}

bool EditorLanguageSupport::isIdentifierCharacter(QChar c)
{
    // A character outside the basic plane is two surrogates in a QString, and neither half counts,
    // so such a character ends a word.
    if (c.isSurrogate())
        return false;
    if (c == u'_')
        return true;
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    // Combining marks count, so a letter followed by a separate accent stays in one word.
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
    }
}

// Looks only to the left: in "foo.bar" with before at 5 the result is {4, 1}, the "b" alone. With
// no identifier character before the offset the range is empty and lies at the offset.
TextRange EditorLanguageSupport::wordRange(qsizetype before, const QString& text)
{
    const qsizetype end = std::clamp<qsizetype>(before, 0, text.size());
    qsizetype start = end;
    while (start > 0 && isIdentifierCharacter(text.at(start - 1)))
        --start;
    return {start, end - start};
}

std::optional<IdentifierRange> EditorLanguageSupport::identifierRangeAtCursor() const
{
    if (!m_controller)
        return std::nullopt;
    const std::optional<CursorLocation> cursor = cursorLocation();
    if (!cursor)
        return std::nullopt;
    const QString all = text();
    // The left half comes from wordRange and the right half from the loop below: in "foo.bar" a
    // caret at 5 gives {4, 3}, "bar". A caret just behind the last letter still finds the word.
    const qsizetype start = wordRange(cursor->offset, all).location;
    qsizetype end = std::clamp<qsizetype>(cursor->offset, 0, all.size());
    while (end < all.size() && isIdentifierCharacter(all.at(end)))
        ++end;
    if (end <= start)
        return std::nullopt;
    return IdentifierRange{{start, end - start}, all.mid(start, end - start)};
}

std::optional<QString> EditorLanguageSupport::identifierAtCursor() const
{
    if (const auto found = identifierRangeAtCursor())
        return found->text;
    return std::nullopt;
}

} // namespace wexly
