// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorLanguageSupport.h"

#include "models/settings/AppSettings.h"
#include "services/platform/TraceLog.h"
#include "ui/editor/DocumentHighlighting.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SourceEditorView.h"

#include <Qsci/qscidocument.h>
#include <Qsci/qsciscintillabase.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace wexly {

namespace {

IndentSettings indentSettings(const AppSettings& settings)
{
    return {settings.editorIndentUsesTabs(), settings.editorTabWidth(), settings.editorDetectIndentation()};
}

constexpr int focusRetries = 9;
constexpr int focusRetryMs = 100;

} // namespace

EditorLanguageSupport::EditorLanguageSupport(const QString& url, const DocumentLanguage& document, const QString& text,
                                             const AppSettings& settings, QObject* parent)
    : QObject(parent),
      indent(IndentStyle::resolve(text, indentSettings(settings))),
      m_url(url),
      m_document(document),
      m_settings(settings),
      m_highlighting(std::make_unique<DocumentHighlighting>(CodeLanguage::of(document.grammar.id))),
      m_scintillaDocument(std::make_unique<QsciDocument>()),
      m_initialText(text.toUtf8())
{
    m_highlighting->setText(m_initialText);
    joinCompletionKeys();
    m_report.setSingleShot(true);
    m_report.setInterval(reportDelayMs);
    connect(&m_report, &QTimer::timeout, this, [this] {
        if (reportChange)
            reportChange(m_url, m_reportText, m_document);
    });
}

EditorLanguageSupport::~EditorLanguageSupport()
{
    detach();
    // The component releases a document's last reference through any live view of its own and
    // reads past the end of its empty list of views when there is none: one answers for it here.
    // While the application itself goes, no widget may be made: the document goes with the process.
    if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
        (void)m_scintillaDocument.release();
        return;
    }
    const QsciScintillaBase keeper;
    m_scintillaDocument.reset();
}

const CodeLanguage& EditorLanguageSupport::language() const { return m_highlighting->language(); }

void EditorLanguageSupport::setActive(bool active) { m_active = active; }

void EditorLanguageSupport::attach(SourceEditorView* view)
{
    if (m_controller == view)
        return;
    detach();
    m_controller = view;
    if (!view)
        return;
    view->setDocument(*m_scintillaDocument);
    EditorOffsets::allocateIndex(*view);
    view->setHighlighting(m_highlighting.get());
    if (!m_loaded) {
        view->loadText(m_initialText);
        m_loaded = true;
        m_initialText.clear();
    }
    m_detachedText.reset();
    view->setReadOnly(readOnly);
    m_replacedConnection = connect(view, &SourceEditorView::replaced, this, &EditorLanguageSupport::textReplaced);
    attachCompletion(view);
    restoreViewState();
    if (const std::optional<EditorPosition> cursor = std::exchange(initialCursor, std::nullopt)) {
        QTimer::singleShot(0, view, [this, view, position = *cursor] {
            if (m_controller != view)
                return;
            placeCursor(position);
            if (view->isVisible())
                view->setFocus(Qt::OtherFocusReason);
        });
    }
    QPointer<EditorLanguageSupport> self(this);
    view->keyDownHook = [self](QKeyEvent* event) { return self && self->routeKey(event); };
}

void EditorLanguageSupport::detach()
{
    SourceEditorView* view = m_controller;
    if (!view) {
        m_controller = nullptr;
        return;
    }
    detachCompletion();
    keepViewState();
    m_detachedText = QString::fromUtf8(view->utf8Text());
    view->keyDownHook = {};
    disconnect(m_replacedConnection);
    view->setHighlighting(nullptr);
    m_controller = nullptr;
}

void EditorLanguageSupport::keepViewState()
{
    SourceEditorView* view = m_controller;
    if (!view)
        return;
    const QList<EditorSelection> all = selections();
    editorState.selection = all.isEmpty() ? std::nullopt : std::optional(all.first());
    editorState.firstVisibleLine = int(view->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
    editorState.horizontalOffset = int(view->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET));
}

void EditorLanguageSupport::restoreViewState()
{
    SourceEditorView* view = m_controller;
    if (!view)
        return;
    if (editorState.selection) {
        const int anchor = EditorOffsets::toBytes(*view, editorState.selection->anchor);
        const int caret = EditorOffsets::toBytes(*view, editorState.selection->caret);
        view->SendScintilla(QsciScintillaBase::SCI_SETSELECTION, static_cast<unsigned long>(caret), long(anchor));
    }
    view->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(editorState.firstVisibleLine));
    view->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, static_cast<unsigned long>(editorState.horizontalOffset));
}

void EditorLanguageSupport::textDidChange()
{
    if (!onTextChange && !reportChange)
        return;
    const QString current = text();
    if (onTextChange)
        onTextChange(current);
    m_reportText = current;
    m_report.start();
}

void EditorLanguageSupport::textReplaced(int start, int removed, const QString& inserted)
{
    textDidChange();
    const std::pair<int, int> range = m_pendingEdit ? m_pendingEdit->first : std::pair{start, removed};
    m_pendingEdit = std::pair{range, inserted};
    if (m_reactionScheduled)
        return;
    m_reactionScheduled = true;
    QPointer<EditorLanguageSupport> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        QElapsedTimer clock;
        clock.start();
        self->m_reactionScheduled = false;
        self->m_lastReaction = std::exchange(self->m_pendingEdit, std::nullopt);
        ++self->m_reactions;
        TraceLog::trace(u"perf", [&] { return QStringLiteral("本文の変化への反応 %1ms").arg(clock.elapsed()); });
    });
}

QString EditorLanguageSupport::text() const
{
    if (m_controller)
        return QString::fromUtf8(m_controller->utf8Text());
    if (m_detachedText)
        return *m_detachedText;
    return QString::fromUtf8(m_initialText);
}

QList<EditorSelection> EditorLanguageSupport::selections() const
{
    QList<EditorSelection> list;
    SourceEditorView* view = m_controller;
    if (!view)
        return list;
    const long count = view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS);
    const long main = view->SendScintilla(QsciScintillaBase::SCI_GETMAINSELECTION);
    for (long i = 0; i < count; ++i) {
        const int anchor = int(view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNANCHOR, static_cast<unsigned long>(i)));
        const int caret = int(view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNCARET, static_cast<unsigned long>(i)));
        const EditorSelection selection{EditorOffsets::toUtf16(*view, anchor), EditorOffsets::toUtf16(*view, caret)};
        if (i == main)
            list.prepend(selection);
        else
            list.append(selection);
    }
    return list;
}

int EditorLanguageSupport::applyEdits(const QList<EditorTextEdit>& edits)
{
    SourceEditorView* view = m_controller;
    if (!view || edits.isEmpty() || readOnly)
        return 0;
    struct Replacement {
        int start;
        int end;
        QByteArray text;
    };
    std::vector<Replacement> replacements;
    for (const EditorTextEdit& edit : edits) {
        const int start = EditorOffsets::bytesAt(*view, edit.startLine, edit.startCharacter);
        const int end = EditorOffsets::bytesAt(*view, edit.endLine, edit.endCharacter);
        replacements.push_back({std::min(start, end), std::max(start, end), edit.newText.toUtf8()});
    }
    // From the end backwards, so the earlier positions still hold.
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Replacement& a, const Replacement& b) { return a.start > b.start; });
    view->beginUndoAction();
    for (const Replacement& r : replacements) {
        view->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(r.start), long(r.end));
        view->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(r.text.size()),
                            r.text.constData());
    }
    view->endUndoAction();
    return int(replacements.size());
}

void EditorLanguageSupport::placeCursor(const EditorPosition& position)
{
    SourceEditorView* view = m_controller;
    if (!view)
        return;
    const int line = std::max(0, position.line - 1);
    const int column = std::max(0, position.column - 1);
    const int start = EditorOffsets::bytesAt(*view, line, column);
    const int end = position.length > 0 ? EditorOffsets::bytesAt(*view, line, column + position.length) : start;
    view->SendScintilla(QsciScintillaBase::SCI_SETSELECTION, static_cast<unsigned long>(end), long(start));
    view->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

void EditorLanguageSupport::moveCursor(const EditorPosition& position)
{
    SourceEditorView* view = m_controller;
    if (!view) {
        initialCursor = position;
        return;
    }
    placeCursor(position);
    if (view->isVisible())
        view->setFocus(Qt::OtherFocusReason);
}

std::optional<QString> EditorLanguageSupport::identifierAtCursor() const
{
    SourceEditorView* view = m_controller;
    if (!view)
        return std::nullopt;
    const long caret = view->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long start = view->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(caret), 1L);
    const long end = view->SendScintilla(QsciScintillaBase::SCI_WORDENDPOSITION, static_cast<unsigned long>(caret), 1L);
    if (end <= start)
        return std::nullopt;
    const QByteArray all = view->utf8Text();
    return QString::fromUtf8(all.mid(start, end - start));
}

int EditorLanguageSupport::lineCount() const { return m_controller ? m_controller->lines() : 0; }

std::optional<CursorLocation> EditorLanguageSupport::cursorLocation() const
{
    SourceEditorView* view = m_controller;
    const QList<EditorSelection> all = selections();
    if (!view || all.isEmpty())
        return std::nullopt;
    const int offset = std::clamp(std::min(all.first().anchor, all.first().caret), 0, EditorOffsets::utf16Length(*view));
    const int bytes = EditorOffsets::toBytes(*view, offset);
    const int line = int(view->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(bytes)));
    const int lineStart = EditorOffsets::toUtf16(
        *view, int(view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))));
    return CursorLocation{line, offset - lineStart, offset};
}

void EditorLanguageSupport::focus(bool onlyIfEditorHadFocus, int attempt)
{
    QPointer<EditorLanguageSupport> self(this);
    QTimer::singleShot(0, this, [self, onlyIfEditorHadFocus, attempt] {
        if (!self || !self->m_active)
            return;
        ++self->m_focusAttempts;
        SourceEditorView* view = self->m_controller;
        if (!view || !view->isVisible()) {
            if (attempt <= focusRetries)
                QTimer::singleShot(focusRetryMs, self, [self, onlyIfEditorHadFocus, attempt] {
                    if (self)
                        self->focus(onlyIfEditorHadFocus, attempt + 1);
                });
            return;
        }
        if (!onlyIfEditorHadFocus) {
            view->setFocus(Qt::OtherFocusReason);
            return;
        }
        QWidget* current = view->window()->focusWidget();
        if (current == view)
            return;
        if (!current || current == view->window() || qobject_cast<SourceEditorView*>(current))
            view->setFocus(Qt::OtherFocusReason);
    });
}

void EditorLanguageSupport::resignFocus()
{
    if (SourceEditorView* view = m_controller; view && view->hasFocus())
        view->clearFocus();
}

bool EditorLanguageSupport::hasMarkedText() const { return m_controller && m_controller->hasMarkedText(); }

EditorKeyPress EditorLanguageSupport::keyPress(const QKeyEvent& event, bool composing)
{
    EditorKeyPress press;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: press.key = EditorKeyPress::Key::returnKey; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: press.key = EditorKeyPress::Key::tab; break;
    case Qt::Key_Space: press.key = EditorKeyPress::Key::space; break;
    case Qt::Key_Escape: press.key = EditorKeyPress::Key::escape; break;
    default: break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    press.shift = modifiers & Qt::ShiftModifier || event.key() == Qt::Key_Backtab;
    press.control = modifiers & Qt::ControlModifier;
    press.alt = modifiers & Qt::AltModifier;
    press.super = modifiers & Qt::MetaModifier;
    press.text = event.text();
    press.composing = composing;
    return press;
}

bool EditorLanguageSupport::routeKey(QKeyEvent* event)
{
    if (!m_controller)
        return false;
    const EditorKeyPress press = keyPress(*event, hasMarkedText());
    TraceLog::trace(u"editor", [&] {
        return QStringLiteral("key %1 %2").arg(event->key(), 0, 16).arg(press.composing ? u"composing" : u"routed");
    });
    return EditorKeyRouting::route(press, keyHandlers);
}

} // namespace wexly
