// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/CatchupCards.h"

#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/design/WidgetOpacity.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/start/PressSinkStyle.h"
#include "ui/tours/TourChoiceRow.h"
#include "ui/tours/TourText.h"

#include <QtCore/QSet>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Builds the two catch-up banners and the canvas layer that places them. Model signals reach the
// layer, whose sync() asks the view's chrome which banner is wanted, creates or refreshes it, then
// positions, raises and shows it. A refresh pulls texts from the board into setTexts(), which
// fixes the widget's size, so the layer reads that size only afterwards. Button clicks go to the
// models alone; a banner does not remove itself but goes when a later sync() finds another choice.
constexpr int bannerSlide = 8;
constexpr Spring bannerEntrance{0.5, 0.85, 0};

// The icon badge: a symbol in the accent colour on its soft circle.
class BannerBadge final : public QWidget {
public:
    BannerBadge(QString symbol, double size, QFont::Weight weight, QWidget* parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_size(size), m_weight(weight)
    {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::aiBackground(), this));
        painter.drawEllipse(QRectF(rect()));
        SymbolIcon::paint(painter, QRectF(rect()), m_symbol, Theme::resolve(Theme::ai(), this), m_size, m_weight);
    }

private:
    QString m_symbol;
    double m_size;
    QFont::Weight m_weight;
};

// A label (so its text reads as a label's) painted on one line, cut with an ellipsis.
class ElidedLine final : public QLabel {
public:
    ElidedLine(double size, QFont::Weight weight, ThemeColor color, QWidget* parent)
        : QLabel(parent), m_color(std::move(color))
    {
        setTextFormat(Qt::PlainText);
        setFont(Theme::font(size, weight));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Asks for the text's width plus one pixel, capped at the banner's width: a text 200 wide asks
    // for 201, one 600 wide for 460.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {std::min(metrics.horizontalAdvance(text()) + 1, CatchupBanner::bannerWidth), metrics.height()};
    }
    // A minimum width of 0 lets the layout squeeze the line below its text's width, which is what
    // makes the ellipsis possible; a plain QLabel would hold out for its whole text.
    QSize minimumSizeHint() const override { return {0, QFontMetrics(font()).height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Theme::resolve(m_color, this));
        // Only the painted string is cut. text() keeps the whole line, so the banner's title() and
        // detail() return it uncut.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width()));
    }

private:
    ThemeColor m_color;
};

// Starts empty; setTexts() fills it on the first refresh.
QLabel* bannerLabel(double size, QFont::Weight weight, const ThemeColor& color, QWidget* parent)
{
    return new TourLabel(QString(), size, weight, color, parent);
}

// The filled capsule of a banner's main action.
Button* bannerCapsule(const QString& symbol, const QString& title, const QString& name, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setObjectName(name);
    button->setButtonStyle(std::make_shared<PressSinkStyle>());
    button->setSymbol(symbol);
    // The title arrives as the source string and is localized here, so callers pass it
    // untranslated.
    button->setText(UIText::l(title));
    button->setLabelFont(Theme::font(12, QFont::DemiBold));
    button->setLabelColor(Theme::onAI());
    // Radius 14 is half of the shape height of 28 set below, which rounds each end into a half
    // circle. Change the two together.
    button->setLabelFill(Theme::aiFill(), 14);
    button->setHorizontalPadding(12);
    button->setShapeHeight(28);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

Button* bannerCloseButton(const QString& hover, const QString& name, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setObjectName(name);
    button->setButtonStyle(HoverButtonStyle::shared());
    button->setSymbol(QStringLiteral("xmark"));
    button->setLabelFont(Theme::font(10, QFont::DemiBold));
    button->setLabelColor(Theme::glassText3());
    button->setShapeSize({24, 24});
    button->setFocusPolicy(Qt::TabFocus);
    HoverName::install(button, hover, HoverName::Edge::top);
    return button;
}

} // namespace

// The row inside the panel; it keeps every press for itself.
class CatchupBanner::Content final : public QWidget {
public:
    explicit Content(QWidget* parent) : QWidget(parent) { setFixedWidth(bannerWidth); }

protected:
    // QWidget ignores mouse events by default, which hands them on to the parent; accepting them
    // ends that walk at the row.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

// The transition's frame callback moves m_panel, so nothing may start the transition before the
// panel exists; both starts stand at the end of the body. refresh() is not called here because it
// is still pure virtual at this point: each subclass adds its buttons first and then calls it at
// the end of its own constructor.
CatchupBanner::CatchupBanner(ProjectModel& model, QString symbol, double symbolSize, QFont::Weight symbolWeight,
                             bool wrapsTitle, int appearDelayMs, QWidget* parent)
    : QWidget(parent), m_model(&model), m_appear(0, [this] { appearFrame(); })
{
    m_content = new Content(nullptr);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(10, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(new BannerBadge(std::move(symbol), symbolSize, symbolWeight, m_content));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The received title keeps to one line; the count line takes the width it needs.
    if (wrapsTitle) {
        auto* title = bannerLabel(13, QFont::DemiBold, Theme::glassText(), m_content);
        title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        m_title = title;
    } else {
        m_title = new ElidedLine(13, QFont::DemiBold, Theme::glassText(), m_content);
    }
    m_title->setObjectName(QStringLiteral("catchup.title"));
    m_detail = new ElidedLine(11.5, QFont::Normal, Theme::glassText3(), m_content);
    m_detail->setObjectName(QStringLiteral("catchup.detail"));
    // The count banner's column keeps its ideal width.
    if (wrapsTitle)
        m_detail->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    // Buttons are appended after this column and must end up at the right edge. Either the text
    // column takes the spare width itself (stretch 1), or it keeps its own width and the empty
    // stretch added next takes the rest.
    row->addLayout(texts, wrapsTitle ? 0 : 1);
    if (wrapsTitle)
        row->addStretch(1);
    m_panel = glassPanel(m_content, 14, false, false);
    m_panel->setParent(this);
    // Mouse events that no handler accepts also stop here instead of passing to the parent widget.
    setAttribute(Qt::WA_NoMousePropagation);
    // The bannerEntrance: after its delay, a spring to rest; at once when motion is reduced.
    if (ReduceMotion::enabled()) {
        m_appear.jumpTo(1);
    } else {
        m_appearDelay = Clock::shared().startSingleShot(appearDelayMs, [this] { m_appear.animateTo(1, Curve::spring(bannerEntrance)); });
    }
    // Applies the starting value at once, as no spring frame comes before the delay is over:
    // offset 0 and opacity 0, or offset 8 and opacity 1 when motion is reduced.
    appearFrame();
}

CatchupBanner::~CatchupBanner() = default;

// Looked up on each call because the project can change its board model while a banner lives. The
// result can be null, so callers test it.
BoardModel* CatchupBanner::board() const { return m_model ? m_model->boards().boardModel() : nullptr; }

QString CatchupBanner::title() const { return m_title->text(); }

QString CatchupBanner::detail() const { return m_detail->text(); }

void CatchupBanner::addButton(QWidget* button)
{
    // The cast holds because the constructor gives the row a QHBoxLayout. Adding the button to the
    // layout also makes m_content its parent, whatever parent it was created with.
    auto* row = static_cast<QHBoxLayout*>(m_content->layout());
    row->addWidget(button);
}

void CatchupBanner::setTexts(const QString& title, const QString& detail)
{
    m_title->setText(title);
    m_detail->setText(detail);
    // Sizes settle from the inside out: the layout takes in the new texts, the row fits the
    // layout, the panel fits the row, and the banner takes the panel's size plus room for the
    // slide. A panel 46 high gives a banner 54 high. In another order an outer widget would be
    // sized from the inner one's old measure.
    m_content->layout()->activate();
    m_content->adjustSize();
    m_panel->adjustSize();
    setFixedSize(m_panel->width(), m_panel->height() + bannerSlide);
    appearFrame();
}

// Turns the entrance value into offset and opacity: at 0.5 the panel sits 4 pixels down at half
// opacity. The opacity is clamped because a spring can run past its target, and 1.05 is no valid
// opacity.
void CatchupBanner::appearFrame()
{
    const double v = m_appear.value();
    m_panel->move(0, int(std::lround(bannerSlide * v)));
    applyWidgetOpacity(this, std::clamp(v, 0.0, 1.0));
}

// Left empty because the panel is a child widget that draws itself, and the strip it slides
// through stays clear.
void CatchupBanner::paintEvent(QPaintEvent*) {}
// The row accepts events on itself; these handlers take those that land beside it, such as on the
// 8-pixel slide strip.
void CatchupBanner::mousePressEvent(QMouseEvent* event) { event->accept(); }
void CatchupBanner::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void CatchupBanner::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void CatchupBanner::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void CatchupBanner::wheelEvent(QWheelEvent* event) { event->accept(); }

// ---- the received banner

ReceivedCatchupCard::ReceivedCatchupCard(ProjectModel& model, QWidget* parent)
    : CatchupBanner(model, QStringLiteral("point.topleft.down.to.point.bottomright.curvepath"), 13, QFont::Medium, false,
                    150, parent)
{
    setObjectName(QStringLiteral("catchup.received"));
    auto* play = bannerCapsule(QStringLiteral("play.fill"), QStringLiteral("再生"), QStringLiteral("catchup.play"), this);
    connect(play, &QAbstractButton::clicked, this, [this] {
        if (BoardModel* shown = board())
            shown->tour().playReceived();
    });
    addButton(play);
    auto* close = bannerCloseButton(QStringLiteral("閉じる（キャッチアップの一覧から再生できます）"), QStringLiteral("catchup.close"), this);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (BoardModel* shown = board())
            shown->tour().setReceivedBannerShown(false);
    });
    addButton(close);
    refresh();
}

void ReceivedCatchupCard::refresh()
{
    const BoardModel* shown = board();
    // The two branches differ in type, so the conditional yields a temporary optional; the const
    // reference keeps it alive to the end of the method.
    const std::optional<TourPlayer::Received>& received = shown ? shown->tour().received() : std::nullopt;
    // Nothing to offer: no panel, no space.
    m_hasContent = received.has_value();
    // Returns before setTexts(), so the old texts and size stay; the layer hides the banner
    // because hasContent() is now false.
    if (!received)
        return;
    setTexts(TourText::shown(received->tour.subject),
             UIText::l(QStringLiteral("%@ がキャッチアップを用意しました · %lld か所"),
                       {TourText::shown(received->from), qint64(received->tour.stops.size())}));
}

// ---- the since-last-visit banner

QString SinceLastVisitCard::countLine(qsizetype count)
{
    return UIText::l(QStringLiteral("前回から %lld 件の更新"), {qint64(count)});
}

QString SinceLastVisitCard::namesLine(const QList<Activity>& updates)
{
    // The distinct names in plain code-unit order; only the first three are named.
    // Names of one author share their characters: those are told apart by address first.
    QSet<const QChar*> seenData;
    QSet<QString> seen;
    QStringList names;
    for (const Activity& update : updates) {
        const QString& name = update.author.displayName();
        // A shared address spares hashing the text again. A different address proves nothing, so
        // such a name still goes through the set that compares characters.
        if (seenData.contains(name.constData()))
            continue;
        seenData.insert(name.constData());
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    // Without updates the line is empty, rather than the phrase with no name in it.
    if (names.isEmpty())
        return {};
    const qsizetype kept = std::min<qsizetype>(3, names.size());
    // Only the leading names need their order: D, B, C, A gives A, B, C and leaves D unnamed. With
    // two names, kept is 2 and both are sorted. Code-unit order puts "Z" before "a".
    std::partial_sort(names.begin(), names.begin() + kept, names.end(),
                      [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    QStringList shown;
    for (qsizetype i = 0; i < kept; ++i)
        shown.append(TourText::shown(names.at(i), 60));
    return UIText::l(QStringLiteral("%@ の変更"), {shown.join(QStringLiteral("・"))});
}

SinceLastVisitCard::SinceLastVisitCard(ProjectModel& model, QWidget* parent)
    : CatchupBanner(model, QStringLiteral("sun.horizon.fill"), 14, QFont::Normal, true, 400, parent)
{
    setObjectName(QStringLiteral("catchup.sinceLastVisit"));
    auto* show = new Button(this);
    show->setObjectName(QStringLiteral("catchup.showChanges"));
    show->setButtonStyle(HoverButtonStyle::shared());
    show->setText(UIText::l(QStringLiteral("変更を表示")));
    show->setLabelFont(Theme::font(12, QFont::Medium));
    show->setLabelColor(Theme::glassText2());
    show->setHorizontalPadding(10);
    show->setShapeHeight(28);
    show->setFocusPolicy(Qt::TabFocus);
    // Both handlers below hold a guarded copy of the pointer, so a click after the project is gone
    // does nothing.
    const QPointer<ProjectModel> owner = m_model;
    connect(show, &QAbstractButton::clicked, this, [owner] {
        if (owner)
            owner->startSinceLastVisitTour();
    });
    addButton(show);
    auto* catchUp = bannerCapsule(QStringLiteral("point.topleft.down.to.point.bottomright.curvepath"),
                                  QStringLiteral("キャッチアップ"), QStringLiteral("catchup.explain"), this);
    connect(catchUp, &QAbstractButton::clicked, this, [owner] {
        if (owner)
            owner->startSinceLastVisit();
    });
    addButton(catchUp);
    auto* close = bannerCloseButton(QStringLiteral("閉じる"), QStringLiteral("catchup.close"), this);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (BoardModel* shown = board())
            shown->setSinceLastVisitShown(false);
    });
    addButton(close);
    refresh();
}

// Counts updates but names authors, so five updates by two people give a count of 5 and two names.
// Without a board the count is 0 and the names line is empty. m_hasContent stays true here, so
// whether this banner appears rests on the chrome's choice.
void SinceLastVisitCard::refresh()
{
    const BoardModel* shown = board();
    const QList<Activity> updates = shown ? shown->updatesSinceLastVisit() : QList<Activity>();
    setTexts(countLine(updates.size()), namesLine(updates));
}

// ---- the slot

CatchupCardLayer::CatchupCardLayer(const CanvasContext& context) : CanvasLayer(context)
{
    // These signals go through syncLater() and not straight to sync(), which can delete the banner
    // while a click on its own button is still being handled. Both lists hold what can alter the
    // choice, place or texts of a banner.
    for (auto signal : {&BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged,
                        &BoardModel::sinceLastVisitShownChanged, &BoardModel::activitiesChanged,
                        &BoardModel::lastVisitChanged, &BoardModel::openedAtChanged})
        QObject::connect(&context.board, signal, this, [this] { syncLater(); });
    for (auto signal : {&TourPlayer::receivedChanged, &TourPlayer::receivedBannerShownChanged})
        QObject::connect(&context.board.tour(), signal, this, [this] { syncLater(); });
    sync();
}

// The banner's parent is the view, not this layer, so the layer has to delete it. If the view
// deleted it first, the guarded pointer is null and the delete does nothing.
CatchupCardLayer::~CatchupCardLayer() { delete m_banner.data(); }

void CatchupCardLayer::sync()
{
    syncDone();
    const ChromePlacement place = m_context.view.chrome();
    // Also true when the banner was deleted from outside, which builds it anew. For the kind none
    // there is no banner, so each sync comes through here, creates nothing and returns below.
    if (place.card != m_kind || !m_banner) {
        // Another banner: a fresh one, which makes its bannerEntrance again.
        delete m_banner.data();
        m_kind = place.card;
        ProjectModel& model = m_context.view.model();
        if (m_kind == CatchupCard::received)
            m_banner = new ReceivedCatchupCard(model, &m_context.view);
        else if (m_kind == CatchupCard::sinceLastVisit)
            m_banner = new SinceLastVisitCard(model, &m_context.view);
    } else {
        m_banner->refresh();
    }
    if (!m_banner)
        return;
    const QSize size = m_banner->size();
    // The banner is taller than its panel by the slide, and at rest the panel sits at the bottom
    // of it. The centring therefore uses the panel's height and then moves up by the slide. With a
    // centre at y 100 and a banner 54 high, the top is 100 - 23 - 8 = 69; the resting panel spans
    // 77 to 123, centred on 100.
    const QPoint topLeft(int(std::lround(place.cardCenter.x() - size.width() / 2.0)),
                         int(std::lround(place.cardCenter.y() - (size.height() - bannerSlide) / 2.0 - bannerSlide)));
    m_banner->move(topLeft);
    m_banner->raise();
    // Comes last, so a banner with content first shows at its final place.
    m_banner->setVisible(m_banner->hasContent());
}

} // namespace wexly
