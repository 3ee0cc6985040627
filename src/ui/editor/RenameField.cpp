// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/RenameField.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/editor/CodeActionMenu.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/KeyablePanel.h"
#include "ui/editor/PanelPlacement.h"
#include "ui/editor/SourceEditorView.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

// Shows a floating field for a new name and reports the outcome through callbacks. The support's
// opener finds the identifier and calls the controller's show(), which closes any earlier field,
// then builds a panel around this view. Key presses caught in eventFilter() become a name or
// nullopt; the controller's callback closes the panel first and then submits the name. The
// controller's m_panel decides whether a field is open, and callbacks compare against it before
// closing anything.
RenameFieldView::RenameFieldView(const QString& initial, std::function<void(std::optional<QString>)> onDone, QWidget* parent)
    : QWidget(parent), m_field(new QLineEdit(initial, this)), m_onDone(std::move(onDone))
{
    setFixedSize(PanelPlacement::renameWidth, PanelPlacement::renameHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    m_field->setObjectName(QStringLiteral("editor.renameField"));
    m_field->setPlaceholderText(UIText::l(QStringLiteral("新しい名前")));
    m_field->setFont(Theme::font(12.5, QFont::Normal, Theme::FontDesign::monospaced));
    m_field->setFrame(false);
    m_field->setFixedHeight(26);
    m_field->setTextMargins(8, 0, 8, 0);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 5px; }")
                               .arg(Theme::resolve(Theme::pill(), this).name(QColor::HexArgb),
                                    [this] {
                                        QColor c = Theme::resolve(Theme::ink(), this);
                                        // The style sheet reads #AARRGGBB, so a quarter opacity
                                        // appears as a leading 40 (hex) before the ink's colour.
                                        c.setAlphaF(0.25);
                                        return c.name(QColor::HexArgb);
                                    }()));
    // The filter sees keys before the line edit does, which lets Return and Escape be taken
    // without subclassing it.
    m_field->installEventFilter(this);
    auto* hint = new QLabel(UIText::l(QStringLiteral("↩ で名前を変更（未保存）  esc でやめる")), this);
    hint->setTextFormat(Qt::PlainText);
    hint->setFont(Theme::font(10.5));
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), this));
    hint->setPalette(palette);
    layout->addWidget(m_field);
    layout->addWidget(hint);
    layout->addStretch();
    // The first character typed then replaces the old name.
    m_field->selectAll();
}

QString RenameFieldView::trimmed(const QString& text)
{
    // [start, end) shrinks from both sides: " a\t" ends as [1, 2), giving "a". Text of blanks
    // alone makes the two meet and gives an empty string.
    qsizetype start = 0, end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t'))
        ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(start, end - start);
}

bool RenameFieldView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The local copy keeps the callable alive while it runs, even if the call leads to
            // this view's destruction.
            if (const auto done = m_onDone)
                done(trimmed(m_field->text()));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            if (const auto done = m_onDone)
                done(std::nullopt);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RenameFieldView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, Theme::resolve(Theme::card(), this));
    painter.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
    painter.drawPath(shape);
}

RenameFieldController::RenameFieldController(QObject* parent) : QObject(parent) {}

RenameFieldController::~RenameFieldController()
{
    // Forgetting the view first keeps close() from activating or focusing it during teardown.
    m_textView = nullptr;
    close();
}

void RenameFieldController::show(SourceEditorView& view, int location, const QString& initial,
                                 std::function<void(const QString&)> onSubmit)
{
    // Must run before m_textView changes, so the keyboard returns to the view the earlier field
    // belonged to.
    close();
    if (!view.isVisible())
        return;
    const std::optional<QRect> text = EditorGeometry::characterRect(view, location);
    if (!text)
        return;
    m_textView = &view;
    auto* panel = new KeyablePanel(&view);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<RenameFieldController> self(this);
    QPointer<KeyablePanel> owner(panel);
    auto* content = new RenameFieldView(
        initial,
        [self, owner, onSubmit](std::optional<QString> name) {
            // The owner check keeps a late answer from an older panel from closing a newer field.
            if (self && self->m_panel == owner)
                self->close();
            if (name && onSubmit)
                onSubmit(*name);
        },
        panel);
    layout->addWidget(content);
    panel->setGeometry(PanelPlacement::renameField(*text, EditorGeometry::screenArea(text->center())));
    connect(panel, &KeyablePanel::closed, this, [self, panel] {
        // The raw pointer is only compared, not followed. After close() m_panel is null, so a
        // signal arriving then does nothing.
        if (self && self->m_panel == panel)
            self->close();
    });
    m_panel = panel;
    m_content = content;
    panel->show();
    panel->activateWindow();
    content->field()->setFocus(Qt::PopupFocusReason);
}

void RenameFieldController::close()
{
    KeyablePanel* panel = m_panel;
    if (!panel)
        return;
    // Cleared before hide(), so anything that hiding sets off already finds the field closed and a
    // nested close() returns at once.
    m_panel = nullptr;
    m_content = nullptr;
    panel->hide();
    // Deferred because close() can run inside a key event of the panel's own child; deleting here
    // would destroy objects still on the call stack.
    panel->deleteLater();
    if (SourceEditorView* view = m_textView; view && view->isVisible()) {
        view->activateWindow();
        view->setFocus(Qt::OtherFocusReason);
    }
}

// ---- the support's openers

bool EditorLanguageSupport::showRenameField(const QString& initial, std::function<void(const QString& name)> onSubmit)
{
    SourceEditorView* view = m_controller;
    const auto identifier = identifierRangeAtCursor();
    if (!view || !identifier)
        return false;
    m_renameField->show(*view, int(identifier->range.location), initial, std::move(onSubmit));
    // show() gives up silently when the view is hidden or the character has no rectangle, so
    // success is read from the state afterwards.
    return m_renameField->isOpen();
}

// Returns whether the menu is open afterwards; without a view or any action it returns false
// before touching the menu.
bool EditorLanguageSupport::showFixMenu(const QList<LanguageServers::FixAction>& actions, int offset,
                                        std::function<void(const LanguageServers::FixAction& action)> onPick)
{
    SourceEditorView* view = m_controller;
    if (!view || actions.isEmpty())
        return false;
    m_codeActionMenu->show(actions, *view, offset, std::move(onPick));
    return m_codeActionMenu->isOpen();
}

} // namespace wexly
