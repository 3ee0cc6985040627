// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentField.h"

#include "domain/core/TextTrimming.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CommentState.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/GrowingTextEditor.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPlainTextEdit>

namespace wexly {

// Takes the words of a comment and the intent they are sent with, and hands both to the owner
// through onSend. Return, Ctrl+Return and the arrow button all end in send(), which clears the
// field before it calls out. Changes of text, intent or busy state go through refresh(), which
// derives labels, colours and the button's enabled state afresh. An event filter on the inner
// editor follows its focus, keeps the board's comment typing flag in step and claims editing keys
// ahead of shortcuts. The owner sets the callbacks after construction, so each is tested when it
// is called.
CommentField::CommentField(BoardModel& board, const QString& placeholder, CommentIntent initialIntent,
                           bool offersSaveAction, QWidget* parent)
    : QWidget(parent), m_board(&board), m_initial(initialIntent), m_offersSaveAction(offersSaveAction),
      m_input(new GrowingTextEditor(placeholder, 1, 8, 12.5, this)), m_intentButton(new Button(this)),
      m_sendButton(new Button(this)), m_controls(new QWidget(this)), m_placeholder(placeholder)
{
    setObjectName(QStringLiteral("commentField"));
    m_input->editor()->setObjectName(QStringLiteral("commentInput"));
    // Tab leaves the editor instead of typing a tab character; the tab order set below makes the
    // intent button the next stop.
    m_input->editor()->setTabChangesFocus(true);
    // On the editor, not on this widget, since focus and key events are delivered there.
    m_input->editor()->installEventFilter(this);
    m_intentButton->setObjectName(QStringLiteral("commentIntent"));
    m_intentButton->setLabelFont(Theme::font(11.5, QFont::Medium));
    m_intentButton->setLabelColor(Theme::text());
    m_intentButton->setHorizontalPadding(8);
    m_intentButton->setShapeHeight(28);
    // Reached by Tab but not by a click, so pressing it with the mouse does not end the typing.
    m_intentButton->setFocusPolicy(Qt::TabFocus);
    m_intentButton->setAccessibleName(UIText::l(QStringLiteral("送信方法")));
    connect(m_intentButton, &QAbstractButton::clicked, this, [this] { openChooser(); });
    m_sendButton->setObjectName(QStringLiteral("commentSend"));
    m_sendButton->setSymbol(QStringLiteral("arrow.up"));
    m_sendButton->setLabelFont(Theme::font(11, QFont::Bold));
    m_sendButton->setShapeSize({22, 22});
    m_sendButton->setFocusPolicy(Qt::NoFocus);
    connect(m_sendButton, &QAbstractButton::clicked, this, [this] { send(intent()); });

    auto* controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(2);
    controls->addWidget(m_intentButton);
    controls->addWidget(m_sendButton);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(9, 0, 4, 0);
    m_rows->setSpacing(0);
    m_firstRow = new QHBoxLayout;
    m_firstRow->setSpacing(2);
    m_firstRow->addWidget(m_input, 1);
    m_firstRow->addWidget(m_controls, 0, Qt::AlignBottom);
    m_rows->addLayout(m_firstRow);
    setTabOrder(m_input->editor(), m_intentButton);

    m_input->setOnSubmit([this] { send(intent()); });
    // Ctrl+Return sends a plain comment to the AI as a question.
    m_input->setOnCommandSubmit([this] { send(toAI() ? intent() : CommentIntent::question); });
    m_input->setOnCancel([this] {
        if (onCancel)
            onCancel();
    });
    // Grows tall past a height of 30 but goes back only when the text is empty. With the controls
    // gone from its row the input is wider, so the same words may fit one line again; shrinking on
    // that would make the layout flip back and forth.
    connect(m_input, &GrowingTextEditor::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            setTall(false);
        else if (m_input->editorHeight() > 30)
            setTall(true);
        refresh();
    });
    refresh();
    m_input->setFocused(true);
}

// A field destroyed while it holds the focus would otherwise leave the board believing that a
// comment is still being typed.
CommentField::~CommentField()
{
    if (m_board && m_focused)
        m_board->comments().setCommentTyping(false);
}

void CommentField::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    refresh();
}

// Whitespace alone counts as empty, yet send() passes the text on untrimmed.
bool CommentField::isEmpty() const { return trimmedWhitespace(m_input->text()).isEmpty(); }

void CommentField::setText(const QString& text)
{
    m_input->setText(text);
    refresh();
}

void CommentField::choose(CommentIntent chosen)
{
    m_chosen = chosen;
    refresh();
    m_input->setFocused(true);
}

void CommentField::send(CommentIntent with)
{
    // Return comes here whatever state the button is in, so the rule is checked again. While busy,
    // a question is dropped with its words left in the field, but a plain comment still goes.
    if (isEmpty() || (m_busy && with != CommentIntent::comment))
        return;
    // Cleared before onSend, as the owner may put the words back with setText() when posting
    // fails, or close the card that holds this field. Clearing afterwards would wipe the restored
    // words.
    const QString kept = m_input->text();
    m_input->setText(QString());
    setTall(false);
    refresh();
    if (onSend)
        onSend(kept, with);
}

bool CommentField::claims(const QKeyEvent& key)
{
    // Shift is left out, so Shift+A is still text. The keys listed next are claimed with any
    // modifier, which lets Ctrl+Return reach the input.
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: break;
    }
    if (!mods)
        return true; // text, with or without Shift
    // Of the remaining combinations only these editing ones stay with the field: Ctrl+C is
    // claimed, while Ctrl+S is left to the window's shortcuts.
    for (const QKeySequence::StandardKey edit :
         {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::SelectAll, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord})
        if (key.matches(edit))
            return true;
    return false;
}

bool CommentField::eventFilter(QObject* watched, QEvent* event)
{
    // The input's own focus events: the owner's focus flag is set before the focus arrives.
    if (watched == m_input->editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Only noted here: the focus event still goes on to the editor.
        m_focused = event->type() == QEvent::FocusIn;
        // Tab or Shift+Tab took the keys on to another control (送信方法, the card's buttons):
        // they stay there as the typing ends.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Qt has already switched to the new focus widget when the old one gets its FocusOut, so
        // this is where the keys went.
        QWidget* now = QApplication::focusWidget();
        // Tab to the intent button qualifies. A click elsewhere or a deactivated window has
        // another focus reason and takes the plain path below.
        const bool movedOn = !m_focused && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
                             m_input->editor()->isVisible() && now && now != m_input->editor() && now->isVisible();
        if (m_board && movedOn && m_board->interaction())
            m_board->interaction()->endEditingWithTheKeysMovedOn([this] { m_board->comments().setCommentTyping(false); });
        else if (m_board)
            m_board->comments().setCommentTyping(m_focused);
        update();
    }
    if (watched == m_input->editor() && event->type() == QEvent::ShortcutOverride
        && claims(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary press instead of firing a
        // shortcut.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CommentField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool ai = toAI();
    const double width = m_focused || ai ? 1.5 : 1;
    // Inset by half the pen, so the whole line lies inside the widget: 0.75 for a width of 1.5.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath path;
    path.addRoundedRect(box, 9, 9);
    painter.fillPath(path, Theme::resolve(Theme::inputWell(), this));
    // An AI intent outranks focus, and only the plain focused border is made translucent.
    QColor border = Theme::resolve(ai ? Theme::aiLine() : m_focused ? Theme::selection() : Theme::line(), this);
    if (!ai && m_focused)
        border.setAlphaF(0.7f);
    painter.setPen(QPen(border, width));
    painter.drawPath(path);
}

void CommentField::refresh()
{
    const bool ai = toAI();
    const bool empty = isEmpty();
    m_input->editor()->setPlaceholderText(ai ? UIText::l(label(intent())) : m_placeholder);
    m_intentButton->setText(UIText::l(label(intent())));
    m_intentButton->setSymbol(ai ? QStringLiteral("sparkles") : QStringLiteral("bubble.left"));
    m_intentButton->setLabelFill(Theme::ink().withOpacity(0.07), 6);
    // Mirrors the test in send(); the two have to change together. While busy, switching to a
    // plain comment enables the button again.
    m_sendButton->setEnabled(!empty && !(m_busy && ai));
    m_sendButton->setLabelColor(empty ? Theme::text3() : ai ? Theme::onAI() : Theme::canvas());
    m_sendButton->setLabelFill(empty ? Theme::ink().withOpacity(0.08) : ai ? Theme::aiFill() : Theme::text(), 11);
    const QString name = ai ? QStringLiteral("AI に聞く（↩）") : QStringLiteral("送る（↩）");
    // Installed on the first refresh only; later ones rename it, so hover names do not pile up on
    // the button.
    if (!m_sendName)
        m_sendName = HoverName::install(m_sendButton, name);
    else
        m_sendName->setName(name);
    m_sendButton->update();
    m_intentButton->update();
    update();
}

void CommentField::setTall(bool tall)
{
    if (m_tall == tall)
        return;
    m_tall = tall;
    // Takes the controls out of the layout without deleting them. When they sit in the second row
    // this finds nothing, and the branch below frees them.
    m_firstRow->removeWidget(m_controls);
    if (m_tall) {
        auto* second = new QHBoxLayout;
        second->setContentsMargins(0, 0, 0, 1);
        second->addStretch(1);
        second->addWidget(m_controls);
        m_rows->addLayout(second);
    } else {
        // Index 1 is the second row. Deleting that layout leaves its widgets alive, so the
        // controls can go back beside the input.
        if (m_rows->count() > 1)
            delete m_rows->takeAt(1);
        m_firstRow->addWidget(m_controls, 0, Qt::AlignBottom);
    }
}

void CommentField::openChooser()
{
    QList<PopUpItem> items;
    for (const CommentIntent each : allCommentIntents)
        items.append(PopUpItem::action(UIText::l(label(each)), each == intent(), false, [this, each] { choose(each); }));
    // Offered only while the task intent is chosen. Whether it is enabled is settled as the menu
    // opens, but the text is read when the entry is pressed.
    if (m_offersSaveAction && intent() == CommentIntent::task) {
        items.append(PopUpItem::divider());
        PopUpItem save = PopUpItem::action(UIText::l(QStringLiteral("この依頼をボードに残す")), [this] {
            if (onSaveAction)
                onSaveAction(m_input->text());
        });
        items.append(save.disabledWhen(isEmpty()));
    }
    PopUpMenu::show(items, m_intentButton);
}

} // namespace wexly
