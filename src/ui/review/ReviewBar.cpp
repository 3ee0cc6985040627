// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/review/ReviewBar.h"

#include "models/board/BoardModelTours.h"

#include "models/board/BoardModel.h"
#include "models/project/ProjectSeams.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/StageLayout.h"
#include "ui/design/AgentIdentity.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

namespace wexly {

namespace {

// The sparkle in the colour of the agent that worked last.
class Sparkle final : public QWidget {
public:
    // The width is 10 points before the symbol, 14 for it and 4 after, matching the rectangle
    // paintEvent draws into.
    Sparkle(BoardModel& board, QWidget* parent) : QWidget(parent), m_board(board) { setFixedSize(10 + 14 + 4, 26); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Appearance::isDark(this);
        QColor color = Theme::resolve(Theme::ai(), dark);
        const QList<Activity>& history = m_board.activities();
        // Searches from the end of the history and stops at the first agent found. A generic agent
        // ends the search too but keeps the theme's AI colour, so an older agent's colour is not
        // shown for its work.
        for (qsizetype i = history.size() - 1; i >= 0; --i) {
            if (!history.at(i).author.isAgent())
                continue;
            if (AgentIdentity::kind(history.at(i).author) != AgentIdentity::Kind::generic)
                color = AgentIdentity::color(history.at(i).author).resolved(dark);
            break;
        }
        SymbolIcon::paint(painter, QRectF(10, 0, 14, height()), QStringLiteral("sparkles"), color, 11, QFont::DemiBold);
    }

private:
    BoardModel& m_board;
};

} // namespace

// Any of the three board signals leads to refresh, which compares before it rebuilds, so a burst
// of them costs little. The direct call at the end fills the row without waiting for a signal.
ReviewBar::ReviewBar(BoardModel& board, ProjectSeams& seams, QWidget* parent)
    : ChromeBar(9, parent), m_board(board), m_seams(seams)
{
    setObjectName(QStringLiteral("reviewBar"));
    row()->setContentsMargins(3, 3, 3, 3);
    // Queued: a button's own click changes the review, and the rebuild deletes the buttons.
    for (auto signal : {&BoardModel::reviewChanged, &BoardModel::boardChanged, &BoardModel::activitiesChanged})
        connect(&m_board, signal, this, &ReviewBar::refresh, Qt::QueuedConnection);
    refresh();
}

QStringList ReviewBar::buttons() const { return m_shown; }

QString ReviewBar::summary() const { return m_summary ? m_summary->text() : QString(); }

// The title doubles as a key: it goes untranslated into m_shown, where refresh compares it with
// the titles it wants, and only the label is translated here. The hover text must arrive already
// translated.
Button* ReviewBar::button(const QString& title, const QString& id, bool strong, const QString& hover)
{
    auto* b = new Button(this);
    b->setObjectName(id);
    b->setText(UIText::l(title));
    b->setButtonStyle(std::make_shared<HoverButtonStyle>());
    b->setLabelFont(Theme::font(12, strong ? QFont::DemiBold : QFont::Normal));
    b->setLabelColor(Theme::text());
    b->setHorizontalPadding(9);
    b->setShapeHeight(26);
    b->setFocusPolicy(Qt::TabFocus);
    HoverName::install(b, hover, HoverName::Edge::top);
    m_shown.append(title);
    row()->addWidget(b);
    return b;
}

// Works out the wanted titles and the summary first, then rebuilds only if either differs from
// what is shown. Otherwise the buttons stay, and with them their focus and hover. A review with
// two nodes, no activity and nothing to revert gives two buttons: the one that goes there and the
// one that marks it as seen.
void ReviewBar::refresh()
{
    const AIReview& review = m_board.review();
    QStringList wanted;
    if (!review.nodes.isEmpty() || !review.edges.isEmpty())
        wanted.append(QStringLiteral("見る"));
    if (!review.activityIDs.isEmpty())
        wanted.append(QStringLiteral("キャッチアップ"));
    // The plan is built again at every drawing: any touch since makes it go.
    if (m_board.canRevertReview())
        wanted.append(QStringLiteral("戻す"));
    // Added without a condition, so the reader can always put the review away.
    wanted.append(QStringLiteral("確認"));
    const QString text = review.summary();
    // m_summary is null on the first call, so that one always builds the row.
    if (m_summary && wanted == m_shown && m_summary->text() == text)
        return;
    clear();
    // button() appends to this list as the loop below adds each one. Without emptying it, old
    // titles would stay in front and the comparison above would not match again.
    m_shown.clear();
    row()->addWidget(m_sparkle = new Sparkle(m_board, this));
    m_summary = new QLabel(text, this);
    m_summary->setObjectName(QStringLiteral("board.reviewSummary"));
    m_summary->setFont(Theme::font(12));
    // Shows the summary literally; by default a QLabel guesses the format and could render markup
    // inside the text.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setContentsMargins(0, 0, 6, 0);
    QPalette palette = m_summary->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text(), Appearance::isDark(this)));
    m_summary->setPalette(palette);
    row()->addWidget(m_summary);
    row()->addWidget(barDivider());
    // The click handlers hold this guarded pointer and test it, so a click after the board is gone
    // does nothing.
    const QPointer<BoardModel> board(&m_board);
    for (const QString& title : wanted) {
        if (title == QStringLiteral("見る")) {
            connect(button(title, QStringLiteral("board.reviewShow"), false, UIText::l(QStringLiteral("変わった所へ動く（選ばない）"))),
                    &QAbstractButton::clicked, this, [board] { if (board) board->showReview(); });
        } else if (title == QStringLiteral("キャッチアップ")) {
            connect(button(title, QStringLiteral("board.reviewTour"), false,
                           UIText::l(QStringLiteral("変えた所を一か所ずつ、何をしたかと一緒に見る"))),
                    &QAbstractButton::clicked, this, [board] {
                        if (board)
                            startChangesTour(*board);
                    });
        } else if (title == QStringLiteral("戻す")) {
            connect(button(title, QStringLiteral("board.reviewRevert"), false,
                           UIText::l(QStringLiteral("この変更を取り消す（あとから誰も触っていないとき）"))),
                    &QAbstractButton::clicked, this, [board] { if (board) board->revertReview(); });
        } else {
            connect(button(title, QStringLiteral("board.reviewAcknowledge"), true, UIText::l(QStringLiteral("見たことにして印を消す"))),
                    &QAbstractButton::clicked, this, [board] { if (board) board->acknowledgeReview(); });
        }
    }
    adjustSize();
}

// Keeps the bar where the view wants it. The bar's width goes to the view, whose chrome placement
// gives back a centre point and a maximum width for sync to apply. Width changes and the board's
// signals ask for a later sync.
ReviewBarLayer::ReviewBarLayer(const CanvasContext& context) : CanvasLayer(context)
{
    m_bar = new ReviewBar(context.board, context.seams, &context.view);
    QObject::connect(m_bar, &ChromeBar::widthChanged, this, [this](int width) {
        m_context.view.setReviewWidth(width);
        syncLater();
    });
    for (auto signal : {&BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged, &BoardModel::reviewChanged})
        QObject::connect(&context.board, signal, this, [this] { syncLater(); });
    // The bar built its row before widthChanged was connected, so its first width is passed on by
    // hand, ahead of the sync that reads the placement.
    m_bar->adjustSize();
    m_context.view.setReviewWidth(m_bar->width());
    sync();
    m_bar->show();
}

// The bar is a child of the view, not of this layer, so it would outlive the layer without this.
// If the view deleted it first, the guarded pointer is null and the delete does nothing.
ReviewBarLayer::~ReviewBarLayer() { delete m_bar.data(); }

void ReviewBarLayer::sync()
{
    syncDone();
    if (!m_bar)
        return;
    const ChromePlacement place = m_context.view.chrome();
    m_bar->setMaximumWidth(int(place.reviewBarMaxWidth));
    // The hint is cut to the maximum just set: a hint of 500 under a maximum of 420 gives 420, and
    // the bar is then centred by that width.
    const QSize size = m_bar->sizeHint().boundedTo(m_bar->maximumSize());
    // The placement names the bar's centre. Halving with 2.0 keeps the half point until rounding:
    // a centre at 600 and a width of 301 give 449.5, rounded to 450.
    const QPoint topLeft(int(std::lround(place.reviewBar.x() - size.width() / 2.0)),
                         int(std::lround(place.reviewBar.y() - size.height() / 2.0)));
    m_bar->setGeometry(QRect(topLeft, size));
}

} // namespace wexly
