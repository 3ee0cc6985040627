// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/present/PresentationNotesOverlay.h"

#include "domain/board/Board.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/design/Theme.h"
#include "ui/present/PresenterView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace wexly {

namespace {

// The alpha runs from 0 to 255, as the style sheet's rgba() takes it here: the hint's 0.6 becomes
// 153.
QLabel* whiteLabel(const QString& name, const QFont& font, int alpha, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, %1)").arg(alpha));
    return label;
}

} // namespace

PresentationNotesOverlay::PresentationNotesOverlay(Presentation& presentation, ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_presentation(presentation), m_model(model)
{
    setObjectName(QStringLiteral("presentationNotes"));
    // Just the rounded panel from paintEvent() is drawn; the padding around it stays see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    // The outer padding lies outside the painted panel, the 20 inside it. heightForWidth() repeats
    // these margins and the spacing of 8 as plain numbers, so they have to change together.
    column->setContentsMargins(outerPadding + 20, outerPadding + 20, outerPadding + 20, outerPadding + 20);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    m_header = whiteLabel(QStringLiteral("presentationNotes.counter"), Theme::font(13, QFont::DemiBold), 255, this);
    row->addWidget(m_header);
    m_elapsed = whiteLabel(QStringLiteral("presentationNotes.elapsed"), Theme::font(13), 255, this);
    row->addWidget(m_elapsed);
    row->addStretch(1);
    QLabel* hint = whiteLabel(QString(), Theme::font(11), int(0.6 * 255), this);
    hint->setText(UIText::l(QStringLiteral("N で閉じる")));
    row->addWidget(hint);
    column->addLayout(row);
    m_text = whiteLabel(QStringLiteral("presentationNotes.text"), Theme::font(20), 255, this);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The text's own width hint is ignored, so a long unbroken word cannot widen the panel.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_text, 1);

    const auto again = [this] { refresh(); };
    connect(&presentation, &Presentation::indexChanged, this, again);
    connect(&presentation, &Presentation::slidesChanged, this, again);
    // There may be no board; notesText() allows for that too.
    if (BoardModel* board = model.boards().boardModel())
        connect(board, &BoardModel::boardChanged, this, again);
    m_tick = Clock::shared().makeTimer(1000, Clock::TimerKind::repeating, [this] { tick(); });
    m_tick->start();
    setAccessibleName(UIText::l(QStringLiteral("カンペ")));
    // Also runs tick(), so the elapsed time is right from the start and not a second later.
    refresh();
}

PresentationNotesOverlay::~PresentationNotesOverlay() = default;

QString PresentationNotesOverlay::notesText() const
{
    const BoardModel* board = m_model.boards().boardModel();
    const std::optional<QUuid> id = m_presentation.currentID();
    // Looked up afresh on each call. Without a board, a current slide or a node of that id it is
    // null, and the text stays empty.
    const BoardNode* node = board && id ? board->board().node(*id) : nullptr;
    const QString text = node ? notes(*node) : QString();
    // A slide with empty notes and a slide that was not found get the same line.
    if (text.isEmpty())
        return UIText::l(QStringLiteral("カンペはありません"));
    // Shorter notes come back whole.
    return text.left(shownCharacters);
}

QString PresentationNotesOverlay::headerText() const
{
    return QStringLiteral("%1 / %2").arg(m_presentation.index() + 1).arg(m_presentation.slides().size());
}

void PresentationNotesOverlay::refresh()
{
    m_header->setText(headerText());
    m_text->setText(notesText());
    tick();
    // New text can change the height, so the layout system is told that the size hint may no
    // longer hold.
    updateGeometry();
}

void PresentationNotesOverlay::tick()
{
    const std::optional<Date>& started = m_presentation.startedAt();
    // Before a start time is set the label is hidden, so no stale or zero time shows.
    m_elapsed->setVisible(started.has_value());
    if (started)
        m_elapsed->setText(PresenterView::elapsed(*started, Clock::shared().now()));
}

QSize PresentationNotesOverlay::sizeHint() const
{
    // Asks for the full panel with its padding, 900 + 48 = 948 wide, and the height the current
    // text needs at that width.
    return QSize(panelWidth + 2 * outerPadding, heightForWidth(panelWidth + 2 * outerPadding));
}

int PresentationNotesOverlay::heightForWidth(int width) const
{
    // The width left for the text: 948 gives 900 - 40 = 860, and 500 gives 452 - 40 = 412. A wider
    // area adds nothing beyond 860, and a very narrow one, such as 60, is held at 1 instead of
    // going negative.
    const int inner = std::max(1, std::min(width - 2 * outerPadding, panelWidth) - 40);
    // Text and header, then the 8 between them, the 40 of inner margins and the outer padding
    // above and below.
    return m_text->heightForWidth(inner) + m_header->sizeHint().height() + 8 + 40 + 2 * outerPadding;
}

void PresentationNotesOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by the same padding as the layout, so the text keeps 20 clear of the panel's edge on
    // each side.
    shape.addRoundedRect(QRectF(rect()).adjusted(outerPadding, outerPadding, -outerPadding, -outerPadding), 14, 14);
    painter.fillPath(shape, QColor(0, 0, 0, int(0.78 * 255)));
}

} // namespace wexly
