// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/RichCellEditor.h"

#include "domain/content/BoardFont.h"
#include "domain/content/BoardText.h"
#include "ui/design/Theme.h"

#include <QtCore/QMimeData>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFragment>

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexly {

namespace {

// A piece of the document with where it lies.
struct Piece {
    int position;
    int length;
    QTextCharFormat format;
    // As many UTF-16 units as `length`, so offsets in the text and positions in the document can
    // be converted by plain subtraction.
    QString text;
};

// Walks blocks and their fragments, keeping the part of each inside [from, to). A paragraph break
// belongs to no fragment, so it is added by hand. An empty document gives an empty list. The list
// is a copy, so callers may reformat the document while going through it, as long as no text is
// added or removed.
QList<Piece> pieces(const QTextDocument& document, int from, int to)
{
    QList<Piece> out;
    const auto clip = [&](int position, int length, const QTextCharFormat& format, const QString& text) {
        // A fragment "hello" at position 4 cut to 6..8 gives start 6, end 8 and the text from
        // offset 2, "ll". Pieces with nothing left inside the range are dropped.
        const int start = std::max(position, from);
        const int end = std::min(position + length, to);
        if (start < end)
            out.append(Piece{start, end - start, format, text.mid(start - position, end - start)});
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The break before a block sits one position ahead of its first character; the first block
        // has none.
        if (block != document.begin())
            clip(block.position() - 1, 1, block.charFormat(), QStringLiteral("\n"));
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            // A line break typed with Shift is a line break of the cell all the same.
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            clip(fragment.position(), fragment.length(), fragment.charFormat(), text);
        }
    }
    return out;
}

QString joined(const QList<TextRun>& runs)
{
    QString text;
    for (const TextRun& run : runs)
        text += run.text;
    return text;
}

// Sizes read back from a font's point size pass through a division by 0.75, so they are compared
// with a tolerance instead of exactly.
bool differs(double a, double b) { return std::abs(a - b) > 0.01; }

} // namespace

RichCellEditor::RichCellEditor(NodeState& state, QWidget* parent) : BoardEditorTextView(parent), m_state(&state)
{
    setAcceptRichText(true);
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    connect(this, &QTextEdit::textChanged, this, &RichCellEditor::report);
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichCellEditor::selectionMoved);
    connect(this, &QTextEdit::selectionChanged, this, &RichCellEditor::selectionMoved);
    // Reports are held back during a composition, so the end of one has to send what was withheld.
    connect(this, &BoardEditorTextView::composingChanged, this, [this](bool composing) {
        if (!composing)
            report();
    });
    state.addTextFormatter(this);
}

// The node state was handed a plain pointer to this editor, which must not outlive it.
RichCellEditor::~RichCellEditor()
{
    detach();
}

// May be called more than once, and after the node state is gone: the guarded pointer is null then
// and nothing happens.
void RichCellEditor::detach()
{
    if (!m_state)
        return;
    m_state->removeTextFormatter(this);
    // Another editor of the same node may still be registered, and the published face is then left
    // for it.
    if (m_state->textFormatters().isEmpty())
        m_state->setSelectionFace(std::nullopt);
    m_state = nullptr;
}

// Platform colour names are tried first, then the two names handled here, and whatever remains is
// looked up among the note colours.
std::optional<QColor> RichCellEditor::color(const QString& name, bool dark)
{
    if (const std::optional<ThemeColor> platform = BoardText::nsColor(name))
        return platform->resolved(dark);
    if (name == u"default")
        return std::nullopt;
    if (name == u"gray")
        return Theme::resolve(Theme::text2(), dark);
    return Theme::noteColor(name);
}

// Builds the format that shows a face, and stores beside it what the shown font and brushes cannot
// give back: the unzoomed size, the family name and the colour names. face() is the way back, so a
// property added here needs reading there.
QTextCharFormat RichCellEditor::attributes(const TextFace& face, double baseSize, const QColor& baseColor,
                                           const Display& display)
{
    QTextCharFormat format;
    const double size = face.size.value_or(baseSize);
    QFont font = face.nsFont(size, QFont::Normal);
    // Board points drawn at the zoom, as the canvas's fonts are.
    const double shown = size * 0.75 * display.zoom;
    // Extreme zooms are held to a usable font size, and a size that is not finite falls back to
    // 10. The stored size is not clamped.
    font.setPointSizeF(std::isfinite(shown) ? std::clamp(shown, 0.5, 4000.0) : 10.0);
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setProperty(sizeKey, size);
    format.setProperty(fontKey, toString(face.font.value_or(BoardFont::sans)));
    std::optional<QColor> foreground;
    // The name is stored even when it resolves to no colour, as "default" does; the base colour is
    // then shown.
    if (face.color) {
        format.setProperty(colorKey, *face.color);
        foreground = color(*face.color, display.dark);
    }
    format.setForeground(foreground.value_or(baseColor));
    if (face.highlight) {
        format.setProperty(highlightKey, *face.highlight);
        // A highlight name without a colour of its own is shown in yellow. The background is
        // translucent, but the name reads back unchanged.
        QColor background = color(*face.highlight, display.dark).value_or(QColor(255, 204, 0));
        background.setAlphaF(0.35f);
        format.setBackground(background);
    }
    // These must follow setFont, which with FontPropertiesAll writes the font's own underline and
    // strike-out into the format.
    format.setFontUnderline(face.underline.value_or(false));
    format.setFontStrikeOut(face.strike.value_or(false));
    return format;
}

// Reads a face from a format. One without any font information leaves size, family, bold and
// italic unset; underline and strike are always set, to false if absent.
TextFace RichCellEditor::face(const QTextCharFormat& format)
{
    TextFace face;
    if (format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize) ||
        format.hasProperty(sizeKey)) {
        const QFont font = format.font();
        const QVariant size = format.property(sizeKey);
        // Without the stored size, the point size is taken as shown at zoom 1: 9.75 / 0.75 = 13.
        face.size = size.isValid() ? size.toDouble() : font.pointSizeF() / 0.75;
        const QVariant family = format.property(fontKey);
        std::optional<BoardFont> named = family.isValid() ? boardFontFromString(family.toString()) : std::nullopt;
        face.font = named.value_or(boardFontOf(font));
        face.bold = format.fontWeight() >= QFont::DemiBold;
        face.italic = format.fontItalic();
    }
    // Only the stored name counts. A foreground brush without one leaves the colour unset, which
    // is how text in the base colour stays free of a colour of its own.
    if (const QVariant name = format.property(colorKey); name.typeId() == QMetaType::QString)
        face.color = name.toString();
    if (const QVariant name = format.property(highlightKey); name.typeId() == QMetaType::QString)
        face.highlight = name.toString();
    face.underline = format.fontUnderline();
    face.strike = format.fontStrikeOut();
    return face;
}

// Undoes the overlay of a run's face on the base that attributed() makes, so that reported runs
// hold only what they add.
TextFace RichCellEditor::difference(const TextFace& face, const TextFace& base, double baseSize)
{
    TextFace out;
    if (face.size && differs(*face.size, base.size.value_or(baseSize)))
        out.size = face.size;
    if (face.font && *face.font != base.font.value_or(BoardFont::sans))
        out.font = face.font;
    // With no value in the base, only true is worth recording; with one, any departure is. Over a
    // bold base, plain text gives bold = false; over a base that says nothing, it gives nothing.
    const auto mark = [](const std::optional<bool>& a, const std::optional<bool>& b, std::optional<bool>& to) {
        if (a && ((b && *b != *a) || (!b && *a)))
            to = a;
    };
    mark(face.bold, base.bold, out.bold);
    mark(face.italic, base.italic, out.italic);
    mark(face.underline, base.underline, out.underline);
    mark(face.strike, base.strike, out.strike);
    if (face.color && (!base.color || *base.color != *face.color))
        out.color = face.color;
    if (face.highlight && (!base.highlight || *base.highlight != *face.highlight))
        out.highlight = face.highlight;
    return out;
}

QList<RichCellEditor::Span> RichCellEditor::spans(const QTextDocument& document, int from, int to)
{
    QList<Span> out;
    for (Piece& piece : pieces(document, from, to))
        out.append(Span{std::move(piece.format), std::move(piece.text)});
    return out;
}

// Inserts at the start of the document, so load() clears it first.
void RichCellEditor::attributed(QTextDocument& document, const QList<TextRun>& runs, const Content& content,
                                const Display& display)
{
    QTextCursor cursor(&document);
    QTextBlockFormat block;
    block.setAlignment(content.alignment);
    cursor.setBlockFormat(block);
    const TextFace first = content.base.overlaid(runs.isEmpty() ? TextFace() : runs.first().face);
    // Gives the opening paragraph a face even when there are no runs to insert.
    cursor.setBlockCharFormat(attributes(first, content.baseSize, content.baseColor, display));
    for (const TextRun& run : runs) {
        // Line breaks become paragraphs that keep the alignment and carry the run's face.
        cursor.insertText(run.text,
                          attributes(content.base.overlaid(run.face), content.baseSize, content.baseColor, display));
    }
}

QString RichCellEditor::text() const
{
    QString out;
    for (const Piece& piece : pieces(*document(), 0, std::numeric_limits<int>::max()))
        out += piece.text;
    return out;
}

QList<TextRun> RichCellEditor::runs() const
{
    QList<TextRun> out;
    for (const Piece& piece : pieces(*document(), 0, std::numeric_limits<int>::max()))
        out.append(TextRun{piece.text, difference(face(piece.format), m_content.base, m_content.baseSize)});
    return TextRun::normalized(out);
}

// Later calls take one of three ways: reformat in place when only the display or base colour
// changed, keep the document when the runs are unchanged or the texts differ, or reload and put
// the selection back.
void RichCellEditor::update(const Content& content, const Display& display)
{
    if (!m_made) {
        m_made = true;
        m_content = content;
        m_display = display;
        load();
        return;
    }
    const Content old = std::exchange(m_content, content);
    const bool redisplay = display != m_display;
    m_display = display;
    // With base, size and alignment unchanged, the text can stay. Past this block, either one of
    // these changed or the same text came with other faces.
    if (content.base == old.base && content.alignment == old.alignment && content.baseSize == old.baseSize) {
        if (redisplay || content.baseColor != old.baseColor)
            rezoom();
        if (content.runs == old.runs)
            return;
        // The caller still holds a text older than what is typed: reloading would drop typing.
        if (text() != joined(content.runs))
            return;
    }
    if (composing()) {
        // Replacing the text under a preedit would lose the composition.
        m_content = old;
        return;
    }
    const QTextCursor before = textCursor();
    const int anchor = before.selectionStart();
    const int span = before.selectionEnd() - anchor;
    load();
    // The count includes the final paragraph separator, which is no position to select past.
    const int length = document()->characterCount() - 1;
    const int location = std::min(anchor, length);
    QTextCursor cursor(document());
    cursor.setPosition(location);
    // A selection of 4..9 in a text now 6 long becomes 4..6, as min(5, 6 - 4) = 2. If the text is
    // only 3 long, the caret goes to its end with nothing selected.
    cursor.setPosition(location + std::min(span, std::max(0, length - anchor)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    // Setting the current format with a selection would reformat the selected text.
    if (!cursor.hasSelection())
        setTypingFace();
}

void RichCellEditor::load()
{
    // Clearing and filling the document fire the change signals; without the flag the host would
    // be told of an empty or half-loaded text.
    m_loading = true;
    QTextDocument* doc = document();
    doc->clear();
    attributed(*doc, m_content.runs, m_content, m_display);
    // The loaded text is where undo starts.
    doc->clearUndoRedoStacks();
    moveCursor(QTextCursor::End);
    setTypingFace();
    m_loading = false;
    // The caret signals were ignored during loading, so the face is published once here.
    selectionMoved();
}

void RichCellEditor::setTypingFace()
{
    // Typed text takes the last run's face until the caret moves.
    const TextFace last = m_content.runs.isEmpty() ? TextFace() : m_content.runs.last().face;
    // Restores the earlier value instead of clearing it, since load() calls this while its own
    // flag is still up.
    const bool loading = std::exchange(m_loading, true);
    setCurrentCharFormat(attributes(m_content.base.overlaid(last), m_content.baseSize, m_content.baseColor, m_display));
    m_loading = loading;
}

void RichCellEditor::rezoom()
{
    // The same faces shown at the new zoom or appearance; the text is left alone.
    const bool loading = std::exchange(m_loading, true);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const Piece& piece : pieces(*document(), 0, std::numeric_limits<int>::max())) {
        cursor.setPosition(piece.position);
        cursor.setPosition(piece.position + piece.length, QTextCursor::KeepAnchor);
        // The face comes from the stored properties, not the shown size, so repeated zooming adds
        // no rounding error.
        cursor.setCharFormat(attributes(face(piece.format), m_content.baseSize, m_content.baseColor, m_display));
    }
    cursor.endEditBlock();
    m_loading = loading;
    // The typing format still has the old zoom and needs the same conversion. With a selection,
    // this call would give all of it one face.
    if (!textCursor().hasSelection())
        setCurrentCharFormat(attributes(face(currentCharFormat()), m_content.baseSize, m_content.baseColor, m_display));
}

// Each piece keeps what the applied face leaves unset: red bold text given only a size stays red
// and bold.
bool RichCellEditor::apply(const TextFace& applied)
{
    const QTextCursor selection = textCursor();
    if (!m_state || !selection.hasSelection())
        return false;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const Piece& piece : pieces(*document(), selection.selectionStart(), selection.selectionEnd())) {
        TextFace merged = face(piece.format).overlaid(applied);
        // "default" and "none" ask for removal, so the name is dropped instead of being stored as
        // a colour.
        if (applied.color == u"default")
            merged.color.reset();
        if (applied.highlight == u"none")
            merged.highlight.reset();
        cursor.setPosition(piece.position);
        cursor.setPosition(piece.position + piece.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(attributes(merged, m_content.baseSize, m_content.baseColor, m_display));
    }
    cursor.endEditBlock();
    report();
    // The selection has not moved, so the new face has to be published explicitly.
    selectionMoved();
    return true;
}

void RichCellEditor::report()
{
    if (m_loading || composing())
        return;
    QString whole;
    QList<TextRun> out;
    // Text and runs come from one pass, so they describe the same state of the document.
    for (const Piece& piece : pieces(*document(), 0, std::numeric_limits<int>::max())) {
        whole += piece.text;
        out.append(TextRun{piece.text, difference(face(piece.format), m_content.base, m_content.baseSize)});
    }
    emit changed(whole, TextRun::normalized(out));
}

void RichCellEditor::selectionMoved()
{
    if (m_loading || !m_state)
        return;
    const QTextCursor cursor = textCursor();
    QTextCharFormat format = currentCharFormat();
    if (cursor.hasSelection()) {
        QTextCursor start(document());
        // A cursor's format is that of the character before it. For a selection of 3..7, position
        // 4 gives the format of the first selected character.
        start.setPosition(cursor.selectionStart() + 1);
        format = start.charFormat();
    }
    m_state->setSelectionFace(face(format));
}

bool RichCellEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText();
}

void RichCellEditor::insertFromMimeData(const QMimeData* source)
{
    // Plain text in the caret's face: imported markup could bring images no face can hold.
    if (!source || !source->hasText())
        return;
    // This is a copy of the editor's cursor: inserting replaces its selection, and setting it back
    // puts the caret after the pasted text.
    QTextCursor cursor = textCursor();
    cursor.insertText(source->text(), currentCharFormat());
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace wexly
