// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/ArrangementControl.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelRestructure.h"
#include "services/localization/UIText.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/HoverName.h"
#include "ui/design/Popover.h"
#include "ui/design/Theme.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

// Builds a popover of arrangement choices and the button that opens it. The panel computes a plan
// per choice up front; hovering only looks the plan up and hands its frames to the board as a
// preview, while a click emits chosen and the control asks the board to arrange the selection. The
// preview lives on the board, not in the panel, so the control clears it on closing, on board or
// selection changes and on destruction. Board changes replan an open panel, and selection changes
// close it.
QString idleCaption() { return UIText::l(QStringLiteral("一度だけ揃えます。あとも自由に動かせます。")); }

QString spacingHelp() { return UIText::l(QStringLiteral("等間隔には、重なりのない3つ以上の要素が必要です")); }

bool isSpacing(BoardArrangement a)
{
    return a == BoardArrangement::horizontalSpacing || a == BoardArrangement::verticalSpacing;
}

// Depends on the declaration order of the enumerators: everything up to bottom becomes an icon,
// everything after it a labelled row. Where a new case is inserted therefore decides how build
// shows it.
bool isAlignment(BoardArrangement a) { return a.value <= BoardArrangement::bottom; }

QLabel* textLabel(const QString& text, double size, QFont::Weight weight, const ThemeColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, parent));
    label->setPalette(palette);
    return label;
}

// One choice: its symbol in an 18-point column, with its label unless icon-only. Hovering is
// reported to the panel, which owns the preview.
class Choice final : public Button {
public:
    Choice(BoardArrangement arrangement, bool iconOnly, ArrangementPanel* panel)
        : Button(panel), m_arrangement(arrangement), m_panel(panel)
    {
        setObjectName(QStringLiteral("arrangement.") + arrangement.rawValue());
        setButtonStyle(std::make_shared<HoverButtonStyle>());
        setAccessibleName(arrangement.label());
        setLabelFont(Theme::font(13));
        setShapeHeight(30);
        // An icon-only choice leaves m_label empty, and that emptiness is what paintEvent and
        // sizeHint test to fall back to Button's own behaviour.
        if (iconOnly) {
            setSymbol(arrangement.symbol());
            setShapeSize(QSizeF(30, 30));
        } else {
            m_label = arrangement.label();
        }
        // Disabled buttons get no hover events: the panel is told through enter and leave.
        setAttribute(Qt::WA_AlwaysShowToolTips);
    }
    BoardArrangement arrangement() const { return m_arrangement; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_label.isEmpty()) {
            Button::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = shapeRect();
        buttonStyle().paintBehind(painter, shape, this, look());
        QColor colour = Theme::resolve(Theme::text(), this);
        if (!isEnabled())
            colour.setAlphaF(colour.alphaF() * 0.4);
        const QRectF symbolBox(shape.left() + 6, shape.top(), 18, shape.height());
        SymbolIcon::paint(painter, symbolBox, m_arrangement.symbol(), colour, 13 / 0.75);
        painter.setFont(Theme::font(12));
        painter.setPen(colour);
        // The text runs from 8 after the symbol box to 6 before the right edge. In a shape from 0
        // to 248 the symbol takes 6 to 24 and the text 32 to 242, a width of 210.
        painter.drawText(QRectF(symbolBox.right() + 8, shape.top(), shape.right() - 6 - symbolBox.right() - 8, shape.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }
    bool event(QEvent* event) override
    {
        // The event still goes on to Button afterwards, so its own handling of enter and leave is
        // kept.
        if (event->type() == QEvent::Enter)
            m_panel->hover(m_arrangement);
        else if (event->type() == QEvent::Leave)
            m_panel->hover(std::nullopt);
        return Button::event(event);
    }
    QSize sizeHint() const override
    {
        if (m_label.isEmpty())
            return Button::sizeHint();
        // 280 - 32 = 248, the panel's width less its two 16-point margins, so a row fills the
        // column.
        return {ArrangementPanel::width - 32, 30};
    }

private:
    BoardArrangement m_arrangement;
    ArrangementPanel* m_panel;
    QString m_label;
};

} // namespace

// ---- panel

ArrangementPanel::ArrangementPanel(BoardModel& board, QWidget* parent) : QWidget(parent), m_board(&board)
{
    setObjectName(QStringLiteral("arrangement.panel"));
    setFixedWidth(width);
    setAttribute(Qt::WA_Hover);
    build();
}

void ArrangementPanel::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(textLabel(UIText::l(QStringLiteral("整列")), 12, QFont::DemiBold, Theme::text(), this));
    // Decided once per panel: replan does not revisit it, and while a reason is set there are no
    // choices and no plans.
    m_reason = m_board ? BoardArrangement::unavailableReason(m_board->board(), m_board->selection()) : std::nullopt;
    if (m_reason) {
        QLabel* reason = textLabel(*m_reason, 11, QFont::Normal, Theme::text2(), this);
        reason->setObjectName(QStringLiteral("arrangement.reason"));
        reason->setWordWrap(true);
        reason->setFixedWidth(width - 32);
        column->addWidget(reason);
    } else {
        auto* icons = new QHBoxLayout;
        icons->setSpacing(4);
        for (const BoardArrangement a : BoardArrangement::allCases()) {
            if (!isAlignment(a))
                continue;
            auto* button = new Choice(a, true, this);
            m_choices.insert(a, button);
            icons->addWidget(button);
        }
        icons->addStretch(1);
        column->addLayout(icons);
        auto* divider = new QFrame(this);
        divider->setFixedHeight(1);
        divider->setAutoFillBackground(true);
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, Theme::resolve(Theme::line(), this));
        divider->setPalette(palette);
        column->addWidget(divider);
        for (const BoardArrangement a : BoardArrangement::allCases()) {
            if (isAlignment(a))
                continue;
            auto* button = new Choice(a, false, this);
            m_choices.insert(a, button);
            column->addWidget(button);
        }
        // Each handler copies its arrangement, because the iterator is gone by the time a click
        // arrives.
        for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it) {
            const BoardArrangement a = it.key();
            connect(it.value(), &QAbstractButton::clicked, this, [this, a] { emit chosen(a); });
        }
    }
    m_caption = textLabel(idleCaption(), 10, QFont::Normal, Theme::text3(), this);
    m_caption->setObjectName(QStringLiteral("arrangement.caption"));
    m_caption->setWordWrap(true);
    m_caption->setFixedWidth(width - 32);
    // The layout fixes the panel to its size hint, so this floor stops a one-line caption from
    // shrinking the panel below the height reserved here.
    m_caption->setMinimumHeight(28);
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_caption);
    // Runs last because it walks m_choices, giving every button its enabled state and help before
    // the panel is shown.
    replan();
}

void ArrangementPanel::replan()
{
    // Cleared before the early return, so that a panel whose board is gone has no old plan left to
    // preview.
    m_plans.clear();
    if (!m_board || m_reason)
        return;
    for (auto it = m_choices.cbegin(); it != m_choices.cend(); ++it) {
        // No plan means the arrangement cannot be applied to this selection, and its button is
        // disabled. The stored plan serves the preview and the help; a click passes on only the
        // arrangement itself.
        const std::optional<BoardArrangement::Plan> plan = it.key().plan(m_board->board(), m_board->selection(), gap);
        if (plan)
            m_plans.insert(it.key(), *plan);
        it.value()->setEnabled(plan.has_value());
        // help looks in m_plans, so the tooltip has to be set after the plan was inserted, or an
        // available spacing would show the sentence for an unavailable one.
        it.value()->setToolTip(help(it.key()));
    }
}

QString ArrangementPanel::help(BoardArrangement arrangement) const
{
    // A disabled flow or tree says its own label, as every enabled choice does.
    if (!m_plans.contains(arrangement) && isSpacing(arrangement))
        return spacingHelp();
    return arrangement.label();
}

QAbstractButton* ArrangementPanel::choice(BoardArrangement arrangement) const { return m_choices.value(arrangement); }

QString ArrangementPanel::caption() const { return m_caption->text(); }

void ArrangementPanel::hover(std::optional<BoardArrangement> arrangement)
{
    // Recorded even for a choice without a plan, so a disabled choice still names itself in the
    // caption.
    m_hovered = arrangement;
    if (m_board) {
        // The end iterator stands for both "nothing hovered" and "no plan"; in either case an
        // empty map is set, which removes the previous choice's preview.
        const auto plan = arrangement ? m_plans.constFind(*arrangement) : m_plans.cend();
        m_board->setArrangementPreview(plan != m_plans.cend() ? plan->frames : IdMap<Rect>{});
    }
    showCaption();
}

void ArrangementPanel::showCaption() { m_caption->setText(m_hovered ? m_hovered->label() : idleCaption()); }

// ---- trigger

ArrangementControl::ArrangementControl(BoardModel& board, QWidget* parent) : Button(parent), m_board(&board)
{
    setObjectName(QStringLiteral("arrangement"));
    setButtonStyle(std::make_shared<HoverButtonStyle>());
    setSymbol(QStringLiteral("align.horizontal.left"));
    setText(UIText::l(QStringLiteral("整列")));
    setLabelFont(Theme::font(12));
    setHorizontalPadding(9);
    setShapeHeight(28);
    HoverName::install(this, QStringLiteral("選択した要素を整列・等間隔に配置"), HoverName::Edge::top);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_reopen.swallowsClick())
            return;
        setOpen(!isOpen());
    });
    // Closing already clears the preview, but setOpen returns at once when the popover is not
    // open, so the second call covers that case.
    connect(&board, &BoardModel::selectionChanged, this, [this] {
        setOpen(false);
        clearPreview();
    });
    // The previewed frames were planned against the board before the change. They are dropped
    // first, and the new plans show up only at the next hover.
    connect(&board, &BoardModel::boardChanged, this, [this] {
        clearPreview();
        if (ArrangementPanel* p = panel())
            p->replan();
    });
}

ArrangementControl::~ArrangementControl()
{
    // The popover was created with the window, not this button, so it has to be deleted here. Its
    // handlers are then out of play when the preview is cleared.
    delete m_popover.data();
    clearPreview();
}

bool ArrangementControl::animates() { return !ReduceMotion::enabled(); }

ArrangementPanel* ArrangementControl::panel() const
{
    return m_popover ? qobject_cast<ArrangementPanel*>(m_popover->content()) : nullptr;
}

void ArrangementControl::clearPreview()
{
    // An empty preview is left alone, so frequent board changes do not set it again for nothing.
    if (m_board && !m_board->arrangementPreview().isEmpty())
        m_board->setArrangementPreview({});
}

void ArrangementControl::setOpen(bool open)
{
    if (open == isOpen())
        return;
    if (!open) {
        Popover* popover = m_popover;
        // Emptied before hiding: if hiding emits closed, the handler below sees null and returns
        // instead of entering setOpen again.
        m_popover = nullptr;
        popover->hide();
        // Deletion is deferred because this can run inside the panel's own chosen signal, and
        // deleting the popover at once would destroy the sender in the middle of its emission.
        popover->deleteLater();
        clearPreview();
        return;
    }
    if (!m_board)
        return;
    auto* content = new ArrangementPanel(*m_board);
    connect(content, &ArrangementPanel::chosen, this, [this](BoardArrangement arrangement) {
        // Arranging changes the board, and whoever reacts to that may delete this button. The
        // guard turns null then, and the closing step is skipped.
        const QPointer<ArrangementControl> self(this);
        if (m_board)
            arrangeSelection(*m_board, arrangement, animates());
        if (self)
            self->setOpen(false);
    });
    m_popover = new Popover(content, window());
    // Gets past the null test only when the popover closed by itself, not through setOpen. The
    // reopen guard is told just in that case, so that the click belonging to the same press need
    // not open it again.
    connect(m_popover, &Popover::closed, this, [this] {
        if (!m_popover)
            return;
        setOpen(false);
        m_reopen.closed(this);
    });
    m_popover->open(this, Popover::Edge::bottom);
}

void ArrangementControl::mousePressEvent(QMouseEvent* event)
{
    // The guard learns of the press before Button handles it, as the click handler will ask
    // swallowsClick about that press.
    m_reopen.pressed();
    Button::mousePressEvent(event);
}

} // namespace wexly
