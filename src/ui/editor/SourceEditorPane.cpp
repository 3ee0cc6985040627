// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/SourceEditorPane.h"

#include "models/settings/AppSettings.h"
#include "ui/design/Appearance.h"
#include "ui/editor/EditorAppearance.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/SourceEditorView.h"

#include <Qsci/qsciscintilla.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace wexly {

namespace {

// Escape in a field of the find bar closes it; Return finds the next match.
class FindField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Both callbacks start empty. keyPressEvent tests them before the call, so a field without one
    // leaves the key to QLineEdit.
    std::function<void()> onEscape;
    std::function<void(bool)> onReturn;

protected:
    // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it here turns
    // the key into an ordinary key press for this field, so a window shortcut on Escape or Return
    // does not take it first. Key_Return is the main key and Key_Enter the keypad's.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                key->accept();
                return true;
            }
        }
        return QLineEdit::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape && onEscape) {
            onEscape();
            return;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onReturn) {
            // Shift+Return passes true, which the find field reads as backwards and the replace
            // field ignores.
            onReturn(e->modifiers() & Qt::ShiftModifier);
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

} // namespace

// The order matters: the widgets and their connections come first, then the support is attached,
// and only then does reconfigure() run, because it measures the document in the view to decide on
// wrapping.
SourceEditorPane::SourceEditorPane(const AppSettings& settings, EditorLanguageSupport& support, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_support(support)
{
    setObjectName(QStringLiteral("editor.pane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_findBar = new QWidget(this);
    m_findBar->setObjectName(QStringLiteral("editor.find"));
    auto* bar = new QVBoxLayout(m_findBar);
    bar->setContentsMargins(8, 4, 8, 4);
    bar->setSpacing(4);
    auto* findRow = new QHBoxLayout;
    auto* find = new FindField(m_findBar);
    find->setPlaceholderText(tr("検索"));
    find->setAccessibleName(find->placeholderText());
    find->onEscape = [this] { hideFind(); };
    find->onReturn = [this](bool backwards) { findNext(backwards); };
    m_find = find;
    findRow->addWidget(m_find);
    bar->addLayout(findRow);
    m_replaceRow = new QWidget(m_findBar);
    auto* replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    auto* replace = new FindField(m_replaceRow);
    replace->setPlaceholderText(tr("置換"));
    replace->setAccessibleName(replace->placeholderText());
    replace->onEscape = [this] { hideFind(); };
    replace->onReturn = [this](bool) { replaceOne(); };
    m_replace = replace;
    auto* one = new QPushButton(tr("置換"), m_replaceRow);
    auto* all = new QPushButton(tr("すべて置換"), m_replaceRow);
    connect(one, &QPushButton::clicked, this, &SourceEditorPane::replaceOne);
    connect(all, &QPushButton::clicked, this, &SourceEditorPane::replaceAll);
    replaceRow->addWidget(m_replace);
    replaceRow->addWidget(one);
    replaceRow->addWidget(all);
    bar->addWidget(m_replaceRow);
    layout->addWidget(m_findBar);

    m_body = new QWidget(this);
    auto* body = new QHBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_view = new SourceEditorView(m_body);
    body->addWidget(m_view, 1);
    layout->addWidget(m_body, 1);
    connect(m_view, &SourceEditorView::findRequested, this, &SourceEditorPane::showFind);
    // What is typed goes straight into the support's editorState, which outlives this pane, so a
    // later pane over the same support starts with the same texts. Filling the fields from that
    // state further down writes the same values back.
    connect(m_find, &QLineEdit::textChanged, this, [this](const QString& text) { m_support.editorState.findText = text; });
    connect(m_replace, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_support.editorState.replaceText = text; });

    // The document first, unwrapped, so that a large one is never laid out whole to wrap.
    m_support.attach(m_view);
    reconfigure();
    const EditorState& state = m_support.editorState;
    m_find->setText(state.findText);
    m_replace->setText(state.replaceText);
    // The visibility comes from the stored state and not from showFind(), which would also move
    // the focus and could replace the search text with the selection.
    m_findBar->setVisible(state.findShown);
    m_replaceRow->setVisible(state.replaceShown);
    // Focus given to the pane goes on to the editor, so callers need not know the inner view.
    setFocusProxy(m_view);

    const auto again = [this] { reconfigure(); };
    // With this as the context object the connections end with the pane, even if the settings live
    // on.
    connect(&settings, &AppSettings::editorWrapChanged, this, again);
    connect(&settings, &AppSettings::editorFontSizeChanged, this, again);
    connect(&settings, &AppSettings::editorShowsMinimapChanged, this, again);
}

SourceEditorPane::~SourceEditorPane()
{
    // The minimap lets go of the document before the editor does.
    delete m_minimap;
    m_minimap = nullptr;
    // The support may be attached to another view by now; that attachment is left alone.
    if (m_support.controller() == m_view)
        m_support.detach();
}

// Can be called at any time after attach(). The configuration is built anew on each call and the
// view drops one equal to its last, so a repeated call costs little.
void SourceEditorPane::reconfigure()
{
    EditorConfiguration configuration =
        EditorAppearance::configuration(m_support.language(), m_settings, m_support.indent, Appearance::isDark(this));
    // Wrapping lays out every line of the document: a large one does not wrap.
    if (m_view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) > wrapLimit)
        configuration.wrapLines = false;
    m_view->applyConfiguration(configuration);
    showMinimap(configuration.showsMinimap);
    // Style numbers are stored in the shared document, but what each number looks like belongs to
    // each view. The minimap therefore needs the same definitions, or its text would not take the
    // theme's colours.
    if (m_minimap) {
        SourceEditorView::applyStyles(*m_minimap, configuration);
        m_minimap->setPaper(configuration.theme.background);
    }
}

// Repeated calls with the same value change nothing: an existing minimap is kept, and deleting a
// null one has no effect.
void SourceEditorPane::showMinimap(bool shown)
{
    if (!shown) {
        // Cleared first: the viewport's last events reach the filter while the minimap goes.
        delete std::exchange(m_minimap, nullptr);
        return;
    }
    if (m_minimap)
        return;
    m_minimap = new QsciScintilla(m_body);
    m_minimap->setObjectName(QStringLiteral("editor.minimap"));
    // The same document: Scintilla counts the reference; styling stays with the editor.
    m_minimap->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL,
                             m_view->SendScintilla(QsciScintillaBase::SCI_GETDOCPOINTER));
    // Read-only belongs to the document in Scintilla: the minimap is kept out of typing by
    // taking neither the focus nor the input method, and its presses only scroll the editor.
    m_minimap->setFocusPolicy(Qt::NoFocus);
    // It needs no notice of changes (and each would cost the length of the text up to it; see
    // SourceEditorView::flushChanges).
    m_minimap->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0L);
    m_minimap->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_minimap->setMarginWidth(0, 0);
    m_minimap->setMarginWidth(1, 0);
    m_minimap->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_minimap->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_minimap->setFrameShape(QFrame::NoFrame);
    // Zoom belongs to the view, so taking ten points off the font size here leaves the editor's
    // text as it is. The message carries it in an unsigned parameter, hence the cast of a negative
    // number.
    m_minimap->SendScintilla(QsciScintillaBase::SCI_SETZOOM, static_cast<unsigned long>(-10));
    m_minimap->setFixedWidth(100);
    // The minimap has no highlighting of its own. When it shows text that is not styled yet it
    // asks the editor, which writes the styles into the shared document.
    connect(m_minimap, &QsciScintillaBase::SCN_STYLENEEDED, m_view, [this](int position) { m_view->styleUpTo(position); });
    // Mouse events of a scroll area arrive at its viewport, so the filter goes there and not on
    // the minimap itself.
    m_minimap->viewport()->installEventFilter(this);
    // The cast relies on the constructor having given m_body a QHBoxLayout. The minimap is added
    // after the editor with no stretch, so it keeps its fixed width and the editor takes the rest.
    static_cast<QHBoxLayout*>(m_body->layout())->addWidget(m_minimap);
    m_minimap->show();
}

void SourceEditorPane::changeEvent(QEvent* event)
{
    // The theme depends on Appearance::isDark(this), so a switch between light and dark has to
    // build the configuration again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        reconfigure();
    QWidget::changeEvent(event);
}

bool SourceEditorPane::eventFilter(QObject* watched, QEvent* event)
{
    // A press in the minimap centres the editor on that line and goes no further.
    if (m_minimap && watched == m_minimap->viewport() && event->type() == QEvent::MouseButtonPress) {
        const int line = m_minimap->lineAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // lineAt() gives -1 where there is no line; the press is still swallowed, so the minimap
        // does not place a cursor or start a selection.
        if (line >= 0) {
            const long shown = m_view->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
            m_view->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                                  static_cast<unsigned long>(std::max<long>(0, line - shown / 2)));
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Also switches an open bar between find and replace, since the row's visibility is set on each
// call. A selection within one line becomes the search text, and through textChanged the stored
// one; a selection across lines is ignored because the field holds a single line.
void SourceEditorPane::showFind(bool replace)
{
    m_support.editorState.findShown = true;
    m_support.editorState.replaceShown = replace;
    m_findBar->show();
    m_replaceRow->setVisible(replace);
    if (m_view->hasSelectedText() && !m_view->selectedText().contains(u'\n'))
        m_find->setText(m_view->selectedText());
    m_find->setFocus(Qt::ShortcutFocusReason);
    m_find->selectAll();
}

// The texts stay in the fields and in editorState, so the bar opens again with the last search.
void SourceEditorPane::hideFind()
{
    m_support.editorState.findShown = false;
    m_support.editorState.replaceShown = false;
    m_findBar->hide();
    m_view->setFocus(Qt::OtherFocusReason);
}

void SourceEditorPane::findNext(bool backwards)
{
    const QString text = m_find->text();
    if (text.isEmpty())
        return;
    int line = 0, index = 0;
    m_view->getCursorPosition(&line, &index);
    // After a match the cursor stands at its end, so a backwards search from there would find the
    // same match again. It starts from the beginning of the selection instead.
    if (backwards && m_view->hasSelectedText()) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        m_view->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        line = lineFrom;
        index = indexFrom;
    }
    // Plain text, ignoring case, not limited to whole words, and wrapping round at the ends of the
    // document.
    m_view->findFirst(text, false, false, false, true, !backwards, line, index);
}

void SourceEditorPane::replaceOne()
{
    // A read-only document returns before the search too, so the selection does not move.
    if (m_support.readOnly)
        return;
    if (m_view->hasSelectedText() && m_view->selectedText() == m_find->text())
        m_view->replace(m_replace->text());
    findNext(false);
}

void SourceEditorPane::replaceAll()
{
    const QString text = m_find->text();
    if (text.isEmpty() || m_support.readOnly)
        return;
    // Groups all replacements, so that one undo takes them back together.
    m_view->beginUndoAction();
    // Starts at the top with wrapping off, so the loop ends at the end of the document. With
    // wrapping, replacing "a" by "aa" would keep finding its own results.
    bool found = m_view->findFirst(text, false, false, false, false, true, 0, 0);
    while (found) {
        m_view->replace(m_replace->text());
        // Goes on behind the text just inserted, so a replacement that contains the search text is
        // not searched again.
        found = m_view->findNext();
    }
    m_view->endUndoAction();
}

} // namespace wexly
