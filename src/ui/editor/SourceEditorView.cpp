// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/SourceEditorView.h"

#include <QtGui/QPainter>

#include "ui/editor/DocumentHighlighting.h"
#include "ui/editor/EditorOffsets.h"
#include "services/localization/UIText.h"
#include "ui/platform/KeyChord.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

constexpr int braceIndicator = 8;

QColor over(const QColor& top, const QColor& base)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + base.redF() * (1 - a)), float(top.greenF() * a + base.greenF() * (1 - a)),
                            float(top.blueF() * a + base.blueF() * (1 - a)));
}

} // namespace

SourceEditorView::SourceEditorView(QWidget* parent) : QsciScintilla(parent)
{
    setObjectName(QStringLiteral("editor.text"));
    setUtf8(true);
    // Without a lexer Scintilla asks the container for styles through SCN_STYLENEEDED, which
    // styleNeeded() answers from the highlighting.
    setLexer(nullptr);
    EditorOffsets::allocateIndex(*this);
    // Lets the view scroll past the last line, so the end of the text need not stick to the bottom
    // edge.
    SendScintilla(SCI_SETENDATLASTLINE, 0L);
    // The scroll width starts at one pixel and grows with the widest line shown. Scintilla's fixed
    // default would offer horizontal scrolling even for short lines.
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);
    SendScintilla(SCI_SETSCROLLWIDTH, 1L);
    setBraceMatching(SloppyBraceMatch);
    SendScintilla(SCI_BRACEHIGHLIGHTINDICATOR, 1UL, long(braceIndicator));
    SendScintilla(SCI_INDICSETSTYLE, static_cast<unsigned long>(braceIndicator), long(INDIC_PLAIN));
    setCaretLineVisible(true);
    setAutoIndent(true);
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 0);
    setFrameShape(QFrame::NoFrame);
    // Ctrl+T and Ctrl+Shift+T are the window's (the project's symbols, the last closed tab), not
    // the component's line transpose and line copy, which the claimed chords would keep from it.
    for (const QKeyCombination chord : {Qt::CTRL | Qt::Key_T, Qt::CTRL | Qt::SHIFT | Qt::Key_T}) {
        const int key = chord.toCombined();
        // boundTo() matches a command's main or alternate key, so whichever of the two holds the
        // chord is cleared and the other stays. Once unbound, handlesChord() no longer claims the
        // chord.
        if (QsciCommand* command = standardCommands()->boundTo(key)) {
            if (command->key() == key)
                command->setKey(0);
            else
                command->setAlternateKey(0);
        }
    }
    // Each start() begins the 250 ms again, so during steady typing the folds are worked out once,
    // after a pause.
    m_folds = new QTimer(this);
    m_folds->setSingleShot(true);
    m_folds->setInterval(250);
    connect(m_folds, &QTimer::timeout, this, &SourceEditorView::applyFolds);
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this, &SourceEditorView::styleNeeded);
    // Only the notices before a change (and the fold changes the component's folding reads);
    // see flushChanges().
    QsciScintillaBase::SendScintilla(SCI_SETMODEVENTMASK, long(SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE | SC_MOD_CHANGEFOLD));
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                modified(position, type, length);
            });
}

SourceEditorView::~SourceEditorView() = default;

void SourceEditorView::mousePressEvent(QMouseEvent* event)
{
    // A hook that returns true has used the press; the component then neither moves the cursor nor
    // starts a selection.
    if (mousePressHook && mousePressHook(event))
        return;
    QsciScintilla::mousePressEvent(event);
}

void SourceEditorView::paintEvent(QPaintEvent* event)
{
    QsciScintilla::paintEvent(event);
    if (!paintOver)
        return;
    // Opened after the component has painted, so the hook draws on top of the text, in viewport
    // coordinates.
    QPainter painter(viewport());
    paintOver(painter);
}

void SourceEditorView::mouseMoveEvent(QMouseEvent* event)
{
    // Unlike the press hook this one cannot hold the event back, so dragging a selection goes on
    // as usual.
    if (mouseMoveHook)
        mouseMoveHook(event);
    QsciScintilla::mouseMoveEvent(event);
}

// Null is allowed: the text then falls back to the first group's style. The connection to the old
// highlighting is cut first, so its late results no longer restyle this view.
void SourceEditorView::setHighlighting(DocumentHighlighting* highlighting)
{
    // The old highlighting takes what is in the document before it lets go.
    flushChanges();
    disconnect(m_restyleConnection);
    m_highlighting = highlighting;
    if (highlighting)
        m_restyleConnection = connect(highlighting, &DocumentHighlighting::restyle, this, &SourceEditorView::restyleRanges);
    restyleFrom(0);
}

// Puts in a whole new text without telling it as a change: while m_loading is set, modified()
// records nothing, so neither replaced nor the highlighting's edit() follows. Changes still
// waiting are told first, since they belong to the old text. Undo cannot go back past the load,
// and the document counts as unmodified.
void SourceEditorView::loadText(const QByteArray& utf8)
{
    flushChanges();
    m_loading = true;
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0UL);
    m_loading = false;
}

// Points into Scintilla's own buffer without copying. The view holds only until the next change to
// the document; use utf8Text() for anything kept longer.
QByteArrayView SourceEditorView::utf8View() const
{
    const long length = QsciScintillaBase::SendScintilla(SCI_GETLENGTH);
    const auto* data = reinterpret_cast<const char*>(QsciScintillaBase::SendScintilla(SCI_GETCHARACTERPOINTER));
    return data ? QByteArrayView(data, qsizetype(length)) : QByteArrayView();
}

QByteArray SourceEditorView::utf8Text() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const auto* data = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return data ? QByteArray(data, qsizetype(length)) : QByteArray();
}

// Static, so that the minimap can be given the same styles as the editor.
void SourceEditorView::applyStyles(QsciScintillaBase& target, const EditorConfiguration& c)
{
    const EditorTheme& t = c.theme;
    const QFont& font = c.font;
    target.setFont(font);
    target.SendScintilla(SCI_STYLESETFONT, static_cast<unsigned long>(STYLE_DEFAULT), font.family().toUtf8().constData());
    // The size goes over in hundredths of a point. A font set in pixels is converted at 96 dots
    // per inch: 13 px gives 13 * 100 * 72 / 96 = 975, or 9.75 points.
    target.SendScintilla(SCI_STYLESETSIZEFRACTIONAL, static_cast<unsigned long>(STYLE_DEFAULT),
                         long(std::lround(font.pixelSize() > 0 ? font.pixelSize() * 100.0 * 72 / 96 : font.pointSizeF() * 100)));
    target.SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(STYLE_DEFAULT), t.text);
    target.SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(STYLE_DEFAULT), t.background);
    // Copies the default style to every other style. It must come after the default is complete
    // and before the groups and line numbers, whose settings it would wipe out.
    target.SendScintilla(SCI_STYLECLEARALL);
    for (std::size_t group = 0; group < t.syntax.size(); ++group) {
        const EditorSyntaxStyle& style = t.syntax[group];
        // The same numbering as in styleRange(): a run of group g is written as firstGroupStyle +
        // g, so both places must change together.
        const auto id = static_cast<unsigned long>(firstGroupStyle + int(group));
        target.SendScintilla(SCI_STYLESETFORE, id, style.colour);
        target.SendScintilla(SCI_STYLESETITALIC, id, long(style.italic));
        target.SendScintilla(SCI_STYLESETBOLD, id, long(style.bold));
    }
    target.SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(STYLE_LINENUMBER), t.invisibles);
    target.SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(STYLE_LINENUMBER), t.background);
}

void SourceEditorView::applyConfiguration(const EditorConfiguration& c)
{
    // An equal configuration ends here, which spares the restyling of the text on repeated calls.
    if (m_configuration == c)
        return;
    m_configuration = c;
    applyStyles(*this, c);
    const EditorTheme& t = c.theme;
    const QFont& font = c.font;
    setMarginsBackgroundColor(t.background);
    setMarginsForegroundColor(t.invisibles);
    setPaper(t.background);
    setColor(t.text);
    setCaretForegroundColor(t.insertionPoint);
    setCaretLineBackgroundColor(over(t.lineHighlight, t.background));
    setSelectionBackgroundColor(over(t.selection, t.background));
    setSelectionForegroundColor(t.text);
    // Must follow setSelectionForegroundColor(), which switches on one colour for selected text.
    // This switches it off again, so the syntax colours stay visible inside a selection.
    SendScintilla(SCI_SETSELFORE, 0UL, 0L);
    SendScintilla(SCI_INDICSETFORE, static_cast<unsigned long>(braceIndicator), over(c.bracketEmphasis, t.background));
    // The input method's underlines are the text's colour: their default black is lost on a dark
    // background.
    for (int indicator = INDIC_IME; indicator <= INDIC_IME_MAX; ++indicator)
        SendScintilla(SCI_INDICSETFORE, static_cast<unsigned long>(indicator), t.text);
    setMatchedBraceBackgroundColor(t.background);
    setMatchedBraceForegroundColor(t.text);
    // A line height of 1.3 through the space above and below the glyphs.
    const int extra = int(std::lround(QFontMetrics(font).height() * (c.lineHeightMultiple - 1) / 2));
    // With a font height of 20 and a multiple of 1.3, extra is 20 * 0.3 / 2 = 3, so a line becomes
    // 3 + 20 + 3 = 26 high.
    SendScintilla(SCI_SETEXTRAASCENT, long(extra));
    SendScintilla(SCI_SETEXTRADESCENT, long(extra));
    setWrapMode(c.wrapLines ? WrapWord : WrapNone);
    setTabWidth(c.tabWidth);
    setIndentationsUseTabs(c.usesTabs);
    // An indentation width of 0 tells Scintilla to use the tab width.
    setIndentationWidth(c.usesTabs ? 0 : c.tabWidth);
    // The sample string makes room for five digits; the empty one closes the margin.
    setMarginWidth(0, c.showsGutter ? QStringLiteral("00000") : QString());
    setFolding(c.showsFolding ? PlainFoldStyle : NoFoldStyle, 2);
    setFoldMarginColors(t.background, t.background);
    setMarkerBackgroundColor(t.invisibles);
    setMarkerForegroundColor(t.background);
    restyleFrom(0);
}

bool SourceEditorView::leavesFocus(const QKeyEvent& event) { return KeyChord::leavesFocus(event.key(), event.modifiers()); }

QString SourceEditorView::leaveChordText() { return KeyChord::leaveFocus().shownText(); }

// Moves the focus to the previous widget in the window's order, as Shift+Tab does elsewhere.
void SourceEditorView::leaveFocus()
{
    // The window's own walk: the editor's keeps Tab for the text.
    QWidget::focusNextPrevChild(false);
}

// Decides at ShortcutOverride time whether the editor or the window's shortcuts get a key: true
// keeps it here. The chords that keyPressEvent() treats itself must be claimed here too, or a
// window shortcut could take them first.
bool SourceEditorView::handlesChord(const QKeyEvent& event) const
{
    if (leavesFocus(event))
        return true;
    // In a read-only document typed characters are kept here as well, so they do not set off
    // shortcuts of the window.
    if (isReadOnly() && !event.text().isEmpty() && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return true;
    // The keypad flag is dropped, or a keypad key would not match a binding stored without it.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int chord = event.key() | int(modifiers);
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Function keys the text does not bind are the window's commands (rename, definitions).
        if (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35)
            return const_cast<SourceEditorView*>(this)->standardCommands()->boundTo(chord) != nullptr;
        // Without Ctrl, Alt or Meta, every other known key belongs to the text: letters, arrows,
        // Tab, Return.
        return event.key() != 0 && event.key() != Qt::Key_unknown;
    }
    if (event.key() == Qt::Key_F && modifiers == Qt::ControlModifier)
        return true;
    if (event.key() == Qt::Key_H && modifiers == Qt::ControlModifier)
        return true;
    // The rest is claimed only when the component binds it. Ctrl+T, unbound in the constructor,
    // therefore reaches the window. The const_cast is needed because standardCommands() is not
    // const.
    return const_cast<SourceEditorView*>(this)->standardCommands()->boundTo(chord) != nullptr;
}

bool SourceEditorView::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (handlesChord(*key)) {
            key->accept();
            return true;
        }
    }
    const bool result = QsciScintilla::event(e);
    // Changes made by the event are told before the next one is handled. The result is kept in a
    // local and nothing of the view is used afterwards, since a listener may have closed it.
    flushChanges();
    return result;
}

bool SourceEditorView::viewportEvent(QEvent* e)
{
    // The frame shows the highlighting of every change so far.
    if (e->type() == QEvent::Paint)
        flushChanges();
    const bool result = QsciScintilla::viewportEvent(e);
    flushChanges();
    return result;
}

void SourceEditorView::keyPressEvent(QKeyEvent* e)
{
    // The order gives precedence: the chord that leaves the editor first, so that no hook can trap
    // the focus, then the hook, then find and replace, and last the component's own keys.
    if (leavesFocus(*e)) {
        e->accept();
        leaveFocus();
        return;
    }
    if (keyDownHook && keyDownHook(e)) {
        e->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = e->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier && (e->key() == Qt::Key_F || e->key() == Qt::Key_H)) {
        emit findRequested(e->key() == Qt::Key_H);
        e->accept();
        return;
    }
    QsciScintilla::keyPressEvent(e);
}

void SourceEditorView::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    // The tab character sets the chord apart in the menu's shortcut column. The action does not
    // bind it; keyPressEvent() does that work.
    menu->addAction(UIText::l(QStringLiteral("エディタから出る")) + u'\t' + leaveChordText(), this, [this] { leaveFocus(); });
    // popup() returns at once, so the menu may still be open when the view goes; it is closed
    // then, and closing deletes it.
    connect(this, &QObject::destroyed, menu, &QWidget::close);
    menu->popup(e->globalPos());
}

void SourceEditorView::inputMethodEvent(QInputMethodEvent* e)
{
    // Set before the base class handles the event, so code that runs during the resulting change
    // sees the new state. A commit without preedit text ends the composition.
    m_composing = !e->preeditString().isEmpty();
    QsciScintilla::inputMethodEvent(e);
}

int SourceEditorView::styleAt(int bytePosition) const
{
    return int(SendScintilla(SCI_GETSTYLEAT, static_cast<unsigned long>(bytePosition)));
}

// Does nothing when the styles already reach that far, so the minimap can ask as often as it
// likes.
void SourceEditorView::styleUpTo(int bytePosition)
{
    if (SendScintilla(SCI_GETENDSTYLED) < bytePosition)
        styleNeeded(bytePosition);
}

void SourceEditorView::styleNeeded(int position)
{
    // The highlighting must know the latest change before it is asked for runs, or its positions
    // would not match the text.
    completeLastChange();
    // While a reparse is out, the styles Scintilla moved with the text stay; its result restyles.
    if (m_highlighting && m_highlighting->highlights() && !m_highlighting->ready())
        return;
    const long length = SendScintilla(SCI_GETLENGTH);
    const long endStyled = SendScintilla(SCI_GETENDSTYLED);
    // Goes back to the start of the line in which styling ended, so lines are styled from their
    // beginning.
    const long start = SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, endStyled));
    styleRange(start, std::clamp<long>(position, start, length));
}

// Styles every byte from start to end without gaps. For 0 to 12 with one run of group 2 from 5 to
// 9, bytes 0-4 and 9-11 get firstGroupStyle and 5-8 get firstGroupStyle + 2. Without a ready
// highlighting the whole range gets the first group. Each SCI_SETSTYLING moves Scintilla's styled
// mark along, so it stands at end afterwards.
void SourceEditorView::styleRange(long start, long end)
{
    SendScintilla(SCI_STARTSTYLING, static_cast<unsigned long>(start), 0L);
    long at = start;
    if (m_highlighting && m_highlighting->ready()) {
        for (const HighlightRun& run : m_highlighting->runs(std::uint32_t(start), std::uint32_t(end))) {
            // Clips the run to what is still open. A run overlapping the one before, or reaching
            // past the range, must not be written twice or beyond end.
            const long from = std::max<long>(run.start, at);
            const long to = std::min<long>(run.end, end);
            if (to <= from)
                continue;
            if (from > at)
                SendScintilla(SCI_SETSTYLING, static_cast<unsigned long>(from - at), long(firstGroupStyle));
            SendScintilla(SCI_SETSTYLING, static_cast<unsigned long>(to - from), long(firstGroupStyle + int(run.group)));
            at = to;
        }
    }
    if (end > at)
        SendScintilla(SCI_SETSTYLING, static_cast<unsigned long>(end - at), long(firstGroupStyle));
}

void SourceEditorView::applyFolds()
{
    if (!m_highlighting || !m_highlighting->ready() || SendScintilla(SCI_GETLENGTH) > foldLimit)
        return;
    const int lines = int(SendScintilla(SCI_GETLINECOUNT));
    std::vector<int> depth(std::size_t(lines) + 2, 0);
    std::vector<bool> header(std::size_t(lines) + 1, false);
    for (const LineSpan& span : m_highlighting->foldSpans()) {
        // Spans may reach past the document's end; one that starts there is skipped, and a longer
        // one is cut at the last line.
        if (int(span.first) >= lines)
            continue;
        const int last = std::min(int(span.last), lines - 1);
        header[span.first] = true;
        ++depth[span.first + 1];
        --depth[std::size_t(last) + 1];
    }
    int level = 0;
    for (int line = 0; line < lines; ++line) {
        level += depth[std::size_t(line)];
        const int value = SC_FOLDLEVELBASE + level + (header[std::size_t(line)] ? SC_FOLDLEVELHEADERFLAG : 0);
        // Only levels that differ are set, because each one set causes a fold change notice.
        if (SendScintilla(SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)) != value)
            SendScintilla(SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), long(value));
    }
}

void SourceEditorView::restyleFrom(std::uint32_t from)
{
    if (m_folds)
        m_folds->start();
    // The mark is only ever moved back. Moving it forward would declare text styled that is not.
    if (long(from) < SendScintilla(SCI_GETENDSTYLED))
        SendScintilla(SCI_STARTSTYLING, static_cast<unsigned long>(from), 0L);
    viewport()->update();
}

// Takes the highlighting's new results. Ranges start at the beginning of their line and end at the
// styled mark, since text behind it gets its styles when it comes into view.
void SourceEditorView::restyleRanges(const QList<ByteRange>& ranges)
{
    // Small ranges above the styled mark are restyled in place and the mark stays; past this
    // much the mark moves back and styling follows what comes into view.
    constexpr long inPlaceLimit = 64 << 10;
    const long endStyled = SendScintilla(SCI_GETENDSTYLED);
    long inPlace = 0;
    long mark = endStyled;
    for (const ByteRange& range : ranges) {
        const long start = SendScintilla(SCI_POSITIONFROMLINE, SendScintilla(SCI_LINEFROMPOSITION, long(range.start)));
        const long end = std::min<long>(range.end, endStyled);
        if (start >= end)
            continue;
        // The limit of 65,536 bytes is for all ranges together. After one of 40,000, one of 30,000
        // no longer fits and pulls the mark back to its start, while a later one of 10,000 is
        // still restyled in place.
        if (inPlace + (end - start) > inPlaceLimit) {
            mark = std::min(mark, start);
            continue;
        }
        inPlace += end - start;
        styleRange(start, end);
    }
    // styleRange() left the mark at the end of the last range, so it is put back: to where it was,
    // or to the lowest start among the ranges left out.
    SendScintilla(SCI_STARTSTYLING, static_cast<unsigned long>(mark), 0L);
    if (m_folds)
        m_folds->start();
    viewport()->update();
}

// Runs inside Scintilla's notice, before the text changes. The change is recorded with what can be
// read only now; completeLastChange() adds the rest once the text has changed.
void SourceEditorView::modified(int position, int type, int length)
{
    if (!(type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    // Keeps flushChanges() from running listeners while Scintilla is in the middle of a change.
    ++m_notifying;
    // The previous change is in the text by now and the new one is not, so this is the last moment
    // at which its inserted bytes still stand at its recorded position.
    completeLastChange();
    if (!m_loading && length > 0) {
        Change change;
        change.position = position;
        change.length = length;
        change.insertion = type & SC_MOD_BEFOREINSERT;
        // Listeners count in UTF-16 units, Scintilla in bytes. The removed length must be measured
        // before the text is gone: a three-byte kana counts as 1.
        change.start = EditorOffsets::toUtf16(*this, position);
        if (!change.insertion)
            change.removed = EditorOffsets::toUtf16(*this, position + length) - change.start;
        m_changes.push_back(std::move(change));
        // One queued call is enough for any number of changes. It catches those made outside the
        // event handlers and the editing methods that flush by themselves.
        if (!m_flushQueued) {
            m_flushQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_flushQueued = false;
                    flushChanges();
                },
                Qt::QueuedConnection);
        }
    }
    --m_notifying;
}

// Finishes the newest change once it is in the text. Only the last entry can be open, as
// modified() completes the one before it prior to adding another.
void SourceEditorView::completeLastChange()
{
    if (m_changes.empty() || m_changes.back().complete)
        return;
    Change& change = m_changes.back();
    change.complete = true;
    const auto start = std::uint32_t(change.position);
    QByteArrayView bytes;
    if (change.insertion) {
        const auto* data = reinterpret_cast<const char*>(QsciScintillaBase::SendScintilla(
            SCI_GETRANGEPOINTER, static_cast<unsigned long>(change.position), long(change.length)));
        bytes = data ? QByteArrayView(data, change.length) : QByteArrayView();
        change.text = QString::fromUtf8(bytes);
    }
    if (!m_highlighting)
        return;
    // Told as a replaced byte range: three bytes inserted at 10 are edit(10, 10, bytes), and the
    // same three removed are edit(10, 13, {}).
    const std::optional<std::uint32_t> first = change.insertion
                                                   ? m_highlighting->edit(start, start, bytes)
                                                   : m_highlighting->edit(start, start + std::uint32_t(change.length), {});
    // The highlighting may name a first byte whose style no longer holds; the mark goes back to
    // it, so the text from there is styled again.
    if (first && long(*first) < QsciScintillaBase::SendScintilla(SCI_GETENDSTYLED))
        QsciScintillaBase::SendScintilla(SCI_STARTSTYLING, static_cast<unsigned long>(*first), 0L);
}

// Tells the waiting changes through replaced, oldest first. Inside a notice it returns at once and
// leaves them for a later flush.
void SourceEditorView::flushChanges()
{
    if (m_notifying > 0)
        return;
    // In order, one at a time: a listener's own change is told inside its call, after the
    // changes before it.
    const QPointer<SourceEditorView> self(this);
    for (;;) {
        completeLastChange();
        if (m_changes.empty())
            return;
        // Taken off the queue before the signal, so a flush from within a listener goes on with
        // the next change and does not tell this one twice.
        const Change change = std::move(m_changes.front());
        m_changes.pop_front();
        m_folds->start();
        emit replaced(change.start, change.removed, change.text);
        // A listener may have closed the view.
        if (!self)
            return;
    }
}

// The length in UTF-16 units of the text as the listeners know it so far: the present length
// without the insertions not yet told and with the removals not yet told. With 100 units now, 5
// inserted and 3 removed still waiting, it is 100 - 5 + 3 = 98.
qsizetype SourceEditorView::lengthAfterTold()
{
    // Inside a notice the newest change may not be in the text yet, so its bytes cannot be read.
    if (m_notifying == 0)
        completeLastChange();
    qsizetype length = EditorOffsets::utf16Length(*this);
    for (const Change& change : m_changes)
        length -= change.insertion ? change.text.size() : -qsizetype(change.removed);
    return length;
}

// This and the editing methods below flush before they return, so code that calls them directly
// finds the listeners up to date and need not wait for the queued call. The flush comes last
// because a listener may close the view.
void SourceEditorView::undo()
{
    QsciScintilla::undo();
    flushChanges();
}

void SourceEditorView::redo()
{
    QsciScintilla::redo();
    flushChanges();
}

void SourceEditorView::cut()
{
    QsciScintilla::cut();
    flushChanges();
}

// Pasting over a selection removes and then inserts, so listeners may hear two changes for one
// call.
void SourceEditorView::paste()
{
    QsciScintilla::paste();
    flushChanges();
}

void SourceEditorView::clear()
{
    QsciScintilla::clear();
    flushChanges();
}

void SourceEditorView::insert(const QString& text)
{
    QsciScintilla::insert(text);
    flushChanges();
}

void SourceEditorView::insertAt(const QString& text, int line, int index)
{
    QsciScintilla::insertAt(text, line, index);
    flushChanges();
}

void SourceEditorView::append(const QString& text)
{
    QsciScintilla::append(text);
    flushChanges();
}

// Unlike loadText(), this is told to the listeners and the highlighting as a change.
void SourceEditorView::setText(const QString& text)
{
    QsciScintilla::setText(text);
    flushChanges();
}

void SourceEditorView::removeSelectedText()
{
    QsciScintilla::removeSelectedText();
    flushChanges();
}

void SourceEditorView::replaceSelectedText(const QString& text)
{
    QsciScintilla::replaceSelectedText(text);
    flushChanges();
}

} // namespace wexly
