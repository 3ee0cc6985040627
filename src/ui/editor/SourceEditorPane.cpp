// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/SourceEditorPane.h"

#include "models/settings/AppSettings.h"
#include "ui/design/Appearance.h"
#include "ui/editor/EditorAppearance.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/SourceEditorView.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

// Escape in a field of the find bar closes it; Return finds the next match.
class FindField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void()> onEscape;
    std::function<void(bool)> onReturn;

protected:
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
            onReturn(e->modifiers() & Qt::ShiftModifier);
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

} // namespace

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

    m_view = new SourceEditorView(this);
    layout->addWidget(m_view, 1);
    connect(m_view, &SourceEditorView::findRequested, this, &SourceEditorPane::showFind);
    connect(m_find, &QLineEdit::textChanged, this, [this](const QString& text) { m_support.editorState.findText = text; });
    connect(m_replace, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_support.editorState.replaceText = text; });

    reconfigure();
    m_support.attach(m_view);
    const EditorState& state = m_support.editorState;
    m_find->setText(state.findText);
    m_replace->setText(state.replaceText);
    m_findBar->setVisible(state.findShown);
    m_replaceRow->setVisible(state.replaceShown);
    setFocusProxy(m_view);

    const auto again = [this] { reconfigure(); };
    connect(&settings, &AppSettings::editorWrapChanged, this, again);
    connect(&settings, &AppSettings::editorFontSizeChanged, this, again);
    connect(&settings, &AppSettings::editorShowsMinimapChanged, this, again);
}

SourceEditorPane::~SourceEditorPane()
{
    if (m_support.controller() == m_view)
        m_support.detach();
}

void SourceEditorPane::reconfigure()
{
    m_view->applyConfiguration(
        EditorAppearance::configuration(m_support.language(), m_settings, m_support.indent, Appearance::isDark(this)));
}

void SourceEditorPane::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        reconfigure();
    QWidget::changeEvent(event);
}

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
    if (backwards && m_view->hasSelectedText()) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        m_view->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        line = lineFrom;
        index = indexFrom;
    }
    m_view->findFirst(text, false, false, false, true, !backwards, line, index);
}

void SourceEditorPane::replaceOne()
{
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
    m_view->beginUndoAction();
    bool found = m_view->findFirst(text, false, false, false, false, true, 0, 0);
    while (found) {
        m_view->replace(m_replace->text());
        found = m_view->findNext();
    }
    m_view->endUndoAction();
}

} // namespace wexly
