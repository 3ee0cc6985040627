// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/TourRail.h"

#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/design/AccessibleRows.h"
#include "ui/design/AccessibleText.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/FocusRing.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/tours/TourText.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtGui/QActionGroup>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Builds the tour's control bar from the state of the board's tour player and turns its clicks
// into calls on that player. Control runs in a circle: a click changes the player, the player's
// signals queue one rebuild(), and rebuild() empties the row and fills it again for the current
// phase. Progress takes a shorter path and just repaints the segment track. While stops are still
// being written, a repeating timer drives the pulsing parts, whose opacity is computed from the
// shared clock. The hovered stop's title and the voice notice are shown in bubbles that belong to
// the parent widget, so placeBubbles() must follow every change of position.
constexpr int railFrameMs = 16;

double railClockSeconds() { return Clock::shared().now().secondsSince2001; }

QLabel* railLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
{
    // The format before the text: setting the format sets the text again, a second name event.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, Appearance::isDark(parent)));
    label->setPalette(palette);
    return label;
}

QFont railDigits(double size, QFont::Weight weight = QFont::Normal)
{
    // The system font's figures are already of one width.
    return Theme::font(size, weight);
}

// A capsule with one line of text floating above the rail; it takes no input.
class TourRailBubble final : public QWidget {
public:
    TourRailBubble(QWidget* parent, ThemeColor fill, ThemeColor ink, QFont font)
        : QWidget(parent), m_fill(fill), m_ink(ink), m_font(font)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Sizes the bubble to its text, so callers set the text before they read width() to centre it.
    // The text's advance is capped at 480 and gets 8 points of padding on each side: an advance of
    // 100.2 gives a width of 117, and one of 900 gives 496.
    void setText(const QString& text)
    {
        m_text = text;
        // A reader gets the whole text, even where the painted line is cut.
        setAccessibleNameIfChanged(this, text);
        const double w = QFontMetricsF(m_font).horizontalAdvance(text);
        resize(int(std::ceil(std::min(w, 480.0))) + 16, 22);
        update();
    }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Appearance::isDark(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(m_fill, dark));
        painter.drawRoundedRect(QRectF(rect()), 11, 11);
        painter.setPen(Theme::resolve(m_ink, dark));
        painter.setFont(m_font);
        const QRectF box = QRectF(rect()).adjusted(8, 0, -8, 0);
        // Text wider than the cap in setText() is elided to the padded box here, so it never runs
        // over the rounded ends.
        painter.drawText(box, Qt::AlignCenter, QFontMetricsF(m_font).elidedText(m_text, Qt::ElideRight, box.width()));
    }

private:
    ThemeColor m_fill;
    ThemeColor m_ink;
    QFont m_font;
    QString m_text;
};

// A system symbol alone, drawn in a fixed box.
class TourRailSymbol final : public QWidget {
public:
    TourRailSymbol(QString symbol, ThemeColor color, double size, QWidget* parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_color(color), m_size(size)
    {
        setFixedSize(16, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter, QRectF(rect()), m_symbol, Theme::resolve(m_color, this), m_size);
    }

private:
    QString m_symbol;
    ThemeColor m_color;
    double m_size;
};

} // namespace

// One factory for all rails, held in a function-local static and returned by reference so that
// setSignInLink() can replace it. It starts empty, and addFailed() then leaves the link out.
std::function<QWidget*(QWidget*, const QFont&)>& TourRail::signInLinkFactory()
{
    static std::function<QWidget*(QWidget*, const QFont&)> factory;
    return factory;
}

// A failed rail that is already built doesn't change by this call; the link appears the next time
// addFailed() runs.
void TourRail::setSignInLink(std::function<QWidget*(QWidget*, const QFont&)> make)
{
    signInLinkFactory() = std::move(make);
}

// ---- figures

QString TourRail::segmentLabel(qsizetype index, const QString& title)
{
    // Stops count from zero inside and from one for the user: index 0 with the title "Intro" reads
    // "1：Intro".
    return QString::number(index + 1) + QStringLiteral("：") + title;
}

// One slot for each stop, plus one for the placeholder while more are coming, up to 13 slots. Five
// stops still being written take 6 slots; 20 finished stops take 13, and their segments get
// narrower instead.
double TourRail::trackWidth(qsizetype count, bool stillWriting)
{
    return double(std::min<qsizetype>(count + (stillWriting ? 1 : 0), 13)) * slot;
}

// Shares out what the track has left after the placeholder and the gaps. The placeholder counts as
// an item, so five stops still being written have five gaps, and five finished stops have four.
// The result is never negative, even when the gaps alone would fill the track.
double TourRail::segmentWidth(qsizetype count, bool stillWriting)
{
    // Without stops there is nothing to divide by.
    if (count <= 0)
        return 0;
    const qsizetype items = count + (stillWriting ? 1 : 0);
    const double free = trackWidth(count, stillWriting) - (stillWriting ? placeholderWidth : 0)
                        - segmentGap * double(items - 1);
    return std::max(0.0, free / double(count));
}

// How much of the current segment is lit: the whole bar while paused, the played share while
// playing. A bar of 40 at progress 0.5 is lit for 20, if the stub is no longer than that.
double TourRail::litWidth(double barWidth, bool playing, double progress)
{
    if (!playing)
        return barWidth;
    // The stub keeps the current stop visible at progress 0, and the outer minimum comes last so
    // that a stub longer than a narrow bar doesn't stick out of it.
    return std::min(barWidth, std::max(barWidth * std::clamp(progress, 0.0, 1.0), stubWidth));
}

// Retrying wins over any count already scanned, and below one scanned item the line carries no
// number.
QString TourRail::writingLine(bool retrying, qsizetype scanned)
{
    if (retrying)
        return UIText::l(QStringLiteral("応答が途切れたため再試行中…"));
    if (scanned < 1)
        return UIText::l(QStringLiteral("ボードを読み込み中…"));
    return UIText::l(QStringLiteral("ボードを読み込み中 · %lld 件"), {qint64(scanned)});
}

QString TourRail::speedLabel(double speed)
{
    if (speed == 1)
        return QStringLiteral("1×");
    // The 'g' format drops trailing zeros, so 1.5 reads "1.5×" and 0.8 reads "0.8×".
    return QString::number(speed, 'g', 6) + QStringLiteral("×");
}

const QList<double>& TourRail::speeds()
{
    static const QList<double> all{0.8, 1.0, 1.2, 1.5};
    return all;
}

// Swings between 0.3 and 1.0. Each dot runs 0.7 radians behind the one before it, which makes the
// pulse travel from left to right; a full swing takes about 1.6 seconds.
double TourRail::dotOpacity(double t, int k) { return 0.3 + 0.7 * (0.5 + 0.5 * std::sin(4 * t - 0.7 * k)); }

double TourRail::placeholderOpacity(double t) { return 0.25 + 0.35 * (0.5 + 0.5 * std::sin(3.5 * t)); }

// ---- the writing indicator

class TourRail::Dots final : public QWidget {
public:
    explicit Dots(QWidget* parent) : QWidget(parent) { setFixedSize(24, 26); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read once per paint, so the three dots share one moment and differ by their phase alone.
        const double t = railClockSeconds();
        const QColor ai = Theme::resolve(Theme::ai(), this);
        painter.setPen(Qt::NoPen);
        // Three dots of 5 with two gaps of 3 make 21, so in the width of 24 they start at 1.5, 9.5
        // and 17.5.
        const double left = (width() - (3 * 5 + 2 * 3)) / 2.0;
        for (int k = 0; k < 3; ++k) {
            QColor c = ai;
            c.setAlphaF(float(dotOpacity(t, k)));
            painter.setBrush(c);
            painter.drawEllipse(QRectF(left + k * 8, height() / 2.0 - 2.5, 5, 5));
        }
    }
};

// ---- the segment track

// Each segment is a button for readers, named by its stop.
class TourRail::Track final : public QWidget, public AccessibleRows {
public:
    Track(TourRail& rail) : QWidget(&rail), m_rail(rail)
    {
        AccessibleRows::install();
        const TourPlayer& p = rail.player();
        // The size is fixed for the track's lifetime. A change of tour or of the still-writing
        // state reaches it through rebuild(), which makes a new track.
        setFixedSize(int(std::ceil(trackWidth(p.count(), p.stillWriting()))), int(slot));
        setMouseTracking(true);
        setObjectName(QStringLiteral("tour.rail.track"));
    }
    // The lower of the player's count and the stops the tour holds, so a reader is never offered a
    // row without a stop behind it.
    int accessibleRowCount() const override
    {
        const TourPlayer& p = m_rail.player();
        return p.tour() ? int(std::min(p.count(), p.tour()->stops.size())) : 0;
    }
    QString accessibleRowText(int index) const override
    {
        const TourPlayer& p = m_rail.player();
        if (!p.tour() || index < 0 || index >= p.tour()->stops.size())
            return {};
        return segmentLabel(index, TourText::shown(p.tour()->stops[index].title, TourText::titleLimit));
    }
    QRect accessibleRowRect(int index) const override { return segmentRect(index).toAlignedRect(); }
    Traits accessibleRowTraits(int) const override
    {
        Traits traits;
        traits.role = QAccessible::Button;
        traits.pressable = true;
        return traits;
    }
    QAccessible::Role accessibleListRole() const override { return QAccessible::Grouping; }
    void accessiblePressRow(int index) override
    {
        // A reader may press a row it learned of before the tour got shorter; such a press does
        // nothing.
        if (index < accessibleRowCount())
            m_rail.player().go(index);
    }
    // The segment under a point of the track, if any.
    std::optional<qsizetype> segmentAt(double x) const
    {
        // Walks the same left edges that painting and segmentRect() use, so the three must change
        // together. A segment owns its left edge but not its right one, and a point in a gap or
        // over the placeholder belongs to none.
        const TourPlayer& p = m_rail.player();
        const double w = segmentWidth(p.count(), p.stillWriting());
        for (qsizetype i = 0; i < p.count(); ++i) {
            const double left = double(i) * (w + segmentGap);
            if (x >= left && x < left + w)
                return i;
        }
        return std::nullopt;
    }
    // The full height of the track rather than the thin painted bar, so that readers get a target
    // of useful size and the hover bubble a centre to point at.
    QRectF segmentRect(qsizetype i) const
    {
        const TourPlayer& p = m_rail.player();
        const double w = segmentWidth(p.count(), p.stillWriting());
        return {double(i) * (w + segmentGap), 0, w, double(height())};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const TourPlayer& p = m_rail.player();
        const bool dark = Appearance::isDark(this);
        const qsizetype n = p.count();
        const double w = segmentWidth(n, p.stillWriting());
        const QColor passed = Theme::resolve(Theme::text3(), dark);
        const QColor later = Theme::resolve(Theme::ink().withOpacity(0.14), dark);
        const QColor lit = Theme::resolve(Theme::ai(), dark);
        for (qsizetype i = 0; i < n; ++i) {
            // The hovered bar grows from 4 to 6 around the same middle line, so its neighbours
            // don't move.
            const double thick = m_rail.m_hovered == i ? 6 : 4;
            const QRectF bar(double(i) * (w + segmentGap), (height() - thick) / 2, w, thick);
            const double r = thick / 2;
            painter.setPen(Qt::NoPen);
            // The current segment gets the colour of the later ones as its base; the lit part
            // painted last lies over it, and while playing the rest of the bar shows what is still
            // to come.
            painter.setBrush(i < p.index() ? passed : later);
            painter.drawRoundedRect(bar, r, r);
            const bool summary = p.tour() && p.tour()->stops[i].kind == TourStop::Kind::summary;
            // A summary stop is marked by a dashed outline, which is left off while it is the
            // current one and carries the lit fill.
            if (summary && i != p.index()) {
                QPen pen(passed, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
                pen.setDashPattern({2, 2});
                pen.setMiterLimit(10);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                // Inset by half the pen's width, so the one-point stroke stays inside the bar; the
                // radius shrinks by the same half to keep the corners parallel.
                painter.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
            }
            if (i == p.index()) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(lit);
                painter.drawRoundedRect(QRectF(bar.x(), bar.y(), litWidth(w, p.playing(), p.progress()), thick), r, r);
            }
        }
        if (p.stillWriting()) {
            QColor c = lit;
            c.setAlphaF(float(placeholderOpacity(railClockSeconds())));
            painter.setPen(Qt::NoPen);
            painter.setBrush(c);
            // Measured from the right edge, where segmentWidth() has kept this width free.
            const double x = width() - placeholderWidth;
            painter.drawRoundedRect(QRectF(x, height() / 2.0 - 2, placeholderWidth, 4), 2, 2);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const std::optional<qsizetype> at = segmentAt(event->position().x());
        if (at)
            m_rail.setHoveredStop(at);
        else if (m_rail.m_hovered)
            m_rail.setHoveredStop(afterLeave(m_rail.m_hovered, *m_rail.m_hovered));
        // The placeholder's hover name.
        const TourPlayer& p = m_rail.player();
        setToolTip({});
        if (p.stillWriting() && event->position().x() >= width() - placeholderWidth) {
            // Moves arrive in a stream while the pointer is over the placeholder, so the name is
            // installed just the first time.
            if (!HoverName::of(this))
                HoverName::install(this, QStringLiteral("続きを生成中"), HoverName::Edge::top);
        }
        QWidget::mouseMoveEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        m_rail.setHoveredStop(std::nullopt);
        QWidget::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            // The place of the release decides, not that of the press: pressing the first segment
            // and letting go over the third goes to the third. A release in a gap does nothing.
            if (const std::optional<qsizetype> at = segmentAt(event->position().x())) {
                TourPlayer& p = m_rail.player();
                // Calling the player directly is fine here, since the rebuild that replaces this
                // track is queued and runs after the handler has returned.
                p.go(*at);
            }
        }
        event->accept();
    }
    // Accepted so that the press doesn't travel on to the widgets below; the jump itself waits for
    // the release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    TourRail& m_rail;
};

// ---- the rail

TourRail::TourRail(BoardModel& board, WindowLayout& layout, QWidget* parent)
    : ChromeBar(12, parent), m_board(&board), m_layout(layout)
{
    setObjectName(QStringLiteral("tour.rail"));
    row()->setSpacing(6);
    row()->setContentsMargins(4, 4, 4, 4);
    TourPlayer& p = board.tour();
    // Gathers changes: several signals in one turn of the event loop, such as a new index together
    // with a new speaking state, lead to a single rebuild, because the pending flag stays set
    // until that rebuild starts.
    const auto later = [this] {
        if (m_pending)
            return;
        m_pending = true;
        // Queued: a control's own click changes the player, and the rebuild deletes it.
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    };
    // Each of these can change which controls the rail has or what they say. A new player property
    // shown on the rail has to be added here, or the rail keeps its old look until something else
    // changes.
    for (auto signal : {&TourPlayer::phaseChanged, &TourPlayer::tourChanged, &TourPlayer::indexChanged,
                        &TourPlayer::stillWritingChanged, &TourPlayer::savedAtChanged, &TourPlayer::retryingChanged,
                        &TourPlayer::scannedChanged, &TourPlayer::voiceOnChanged, &TourPlayer::voiceSpeedChanged,
                        &TourPlayer::autoPlayChanged, &TourPlayer::speakingChanged, &TourPlayer::voiceNoticeChanged})
        connect(&p, signal, this, later);
    // Progress moves too often for a rebuild, and it changes nothing but the lit part of the
    // current segment.
    connect(&p, &TourPlayer::progressChanged, this, [this] {
        if (m_track)
            m_track->update();
    });
    // Direct, not queued, so the rail has its controls and its size as soon as it is constructed.
    rebuild();
}

// The bubbles are children of the rail's parent, so they don't go with the rail by themselves.
// Where a bubble was never made, or went before the rail, the pointer is null and the delete does
// nothing.
TourRail::~TourRail()
{
    delete m_bubble.data();
    delete m_notice.data();
}

// Requires a live board. Code that may run after the board has gone checks m_board, or its own
// guarded pointer, first.
TourPlayer& TourRail::player() const { return m_board->tour(); }

QWidget* TourRail::track() const { return m_track; }

// The value is stored before the repaint, the bubble and the signal, since the first two read it
// back. An unchanged value stops here, so moving within one segment costs nothing.
void TourRail::setHoveredStop(std::optional<qsizetype> value)
{
    if (m_hovered == value)
        return;
    m_hovered = value;
    if (m_track)
        m_track->update();
    placeBubbles();
    emit hoveredStopChanged();
}

// Appends to the end of the row, so the order of the calls is the order on screen. With tab focus
// alone, a click doesn't take the keyboard away from where it was.
Button* TourRail::iconButton(const QString& symbol, const QString& name, const QString& hover, double w, double h)
{
    auto* b = new Button(this);
    b->setObjectName(name);
    b->setSymbol(symbol);
    b->setShapeSize({w, h});
    b->setButtonStyle(HoverButtonStyle::shared());
    b->setFocusPolicy(Qt::TabFocus);
    if (!hover.isEmpty())
        HoverName::install(b, hover, HoverName::Edge::top);
    row()->addWidget(b);
    return b;
}

// Names in the order of the row. Spacers have no widget and are skipped, as are widgets without an
// object name, such as the warning symbol of a failed tour.
QStringList TourRail::controls() const
{
    QStringList names;
    for (int i = 0; i < row()->count(); ++i)
        if (QWidget* w = row()->itemAt(i)->widget(); w && !w->objectName().isEmpty())
            names.append(w->objectName());
    return names;
}

// The strings that the latest rebuild put on the rail, in order; the subject and the icon buttons'
// hover names are not among them.
QStringList TourRail::texts() const { return m_texts; }

void TourRail::rebuild()
{
    // Cleared before anything else, so a change that arrives while the rebuild runs queues another
    // one instead of being lost.
    m_pending = false;
    if (!m_board)
        return;
    // A rebuild that comes before the last one handed the keyboard back (a change while the
    // old controls went) hands it back itself: the keyboard is on none of the rail's controls
    // then, and the last one's would hand it to a control this rebuild removes.
    std::optional<FocusRing::Held> held = FocusRing::heldIn(this);
    if (!held)
        held = m_handingBack;
    m_handingBack = held;
    // These three survive from one rebuild to the next. They are taken out of the row before
    // clear() so that it doesn't remove them, and addPlaying() puts back the ones it still needs.
    const QList<QWidget*> kept{m_speed.data(), m_autoPlay.data(), m_count.data()};
    for (QWidget* w : kept)
        if (w)
            row()->removeWidget(w);
    // The controls that go stay until deleted: hidden at once, or a frame drawn before then
    // shows them where they were, under the new ones.
    QList<QPointer<QWidget>> gone;
    for (int i = 0; i < row()->count(); ++i)
        if (QWidget* w = row()->itemAt(i)->widget())
            gone.append(w);
    // Taken before the controls change, as the old centre is needed further down.
    const QRect was = geometry();
    clear();
    // The old track goes with the row. Code that runs before a new one is added, or in a phase
    // without a track, has to find null here.
    m_track = nullptr;
    m_texts.clear();
    m_frames.reset();
    Button* close = iconButton(QStringLiteral("xmark"), QStringLiteral("tour.rail.close"), QStringLiteral("終了（esc）"), 28, 28);
    close->setLabelFont(Theme::font(10.5, QFont::Bold));
    close->setLabelColor(Theme::glassText2());
    // The clicks below are delivered later, when the board may be gone; the guarded pointer is
    // null then and the click does nothing.
    const QPointer<BoardModel> board(m_board);
    // Queued here and below: ending the tour removes the rail with the button being clicked.
    connect(close, &QAbstractButton::clicked, this, [board] {
        if (board)
            board->tour().end(true);
    }, Qt::QueuedConnection);
    bool frames = false;
    // An idle player leaves the close button alone in the row.
    switch (player().phase()) {
    case TourPlayer::Phase::idle: break;
    case TourPlayer::Phase::writing:
        addWriting();
        frames = true;
        break;
    case TourPlayer::Phase::failed: addFailed(); break;
    case TourPlayer::Phase::playing:
        addPlaying();
        frames = player().stillWriting();
        break;
    }
    // The timer runs just while something pulses: the dots of the writing phase, or the
    // placeholder when playing has started before the writing ended. A finished tour draws no
    // frames of its own.
    if (frames) {
        m_frames = Clock::shared().makeTimer(railFrameMs, Clock::TimerKind::repeating, [this] {
            for (QWidget* w : findChildren<Dots*>())
                w->update();
            if (m_track && player().stillWriting())
                m_track->update();
        });
        m_frames->start();
    }
    // A kept control that was not put back has no place in this phase, for example the speed
    // button once the voice is off, or all three after playing. They are deleted here, and
    // addPlaying() makes new ones when they are needed again.
    for (QWidget* w : kept)
        if (w && row()->indexOf(w) < 0)
            delete w;
    // A control added to a shown rail would be shown a turn later, counting for nothing in the
    // size taken here: a frame between would draw the rail squeezed around the kept ones.
    if (isVisible())
        for (int i = 0; i < row()->count(); ++i)
            if (QWidget* w = row()->itemAt(i)->widget(); w && w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                w->show();
    // The new width has to be known before the rail is centred and the bubbles are placed. A rail
    // at x 100 that shrinks from 300 to 200 moves to 150, so its centre stays at 250.
    adjustSize();
    // Centred where it was until the canvas places it again, which it does a turn later.
    if (isVisible() && width() != was.width())
        move(int(std::lround(was.x() + (was.width() - width()) / 2.0)), y());
    placeBubbles();
    // Before the old controls are hidden: Qt moves the focus on by itself when the widget that has
    // it is hidden, and the keyboard would end up somewhere else.
    FocusRing::handBack(held, this);
    for (const QPointer<QWidget>& w : std::as_const(gone))
        if (w)
            w->hide();
    // Remembers the holder until the event loop has come round. The number makes sure that just
    // the latest such rebuild forgets it: if the fifth starts before the fourth's queued call has
    // run, that call sees 5 instead of 4 and leaves the value alone.
    if (held)
        QMetaObject::invokeMethod(this, [this, rebuild = ++m_rebuilds] {
            if (rebuild == m_rebuilds)
                m_handingBack.reset();
        }, Qt::QueuedConnection);
}

void TourRail::addWriting()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("tour.rail.writing"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 12, 0);
    line->setSpacing(8);
    line->addWidget(new Dots(box));
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->setContentsMargins(0, 0, 0, 0);
    const QString status = TourText::shown(player().phaseText(), TourText::messageLimit);
    auto* first = new TourTextView(box);
    first->setText(status);
    first->setTextFont(Theme::font(12.5, QFont::DemiBold));
    first->setColor(Theme::glassText());
    first->setMaxLines(1);
    first->setLayoutWidth(360);
    // Fixed last, because the hint depends on the text, the font, the line limit and the layout
    // width set above.
    first->setFixedSize(first->sizeHint());
    const QString second = writingLine(player().retrying(), player().scanned());
    auto* secondLabel = railLabel(second, railDigits(11), Theme::glassText3(), box);
    secondLabel->setMaximumWidth(360);
    column->addWidget(first);
    column->addWidget(secondLabel);
    line->addLayout(column);
    m_texts << status << second;
    row()->addWidget(box);
}

void TourRail::addFailed()
{
    row()->addWidget(new TourRailSymbol(QStringLiteral("exclamationmark.triangle"), Theme::waiting(), 11, this));
    const QString message = TourText::shown(player().phaseText(), TourText::messageLimit);
    auto* text = new TourTextView(this);
    text->setObjectName(QStringLiteral("tour.rail.failure"));
    text->setText(message);
    text->setTextFont(Theme::font(12));
    text->setColor(Theme::glassText2());
    text->setMaxLines(2);
    text->setLayoutWidth(420);
    text->setFixedSize(text->sizeHint().width(), text->heightForWidth(text->sizeHint().width()));
    row()->addWidget(text);
    m_texts << message;
    // The link is optional twice over: there may be no factory, and a factory may return null.
    if (signInLinkFactory()) {
        if (QWidget* link = signInLinkFactory()(this, Theme::font(12))) {
            link->setObjectName(QStringLiteral("tour.rail.signIn"));
            row()->addWidget(link);
        }
    }
    auto* again = new Button(this);
    again->setObjectName(QStringLiteral("tour.rail.chooseAgain"));
    again->setText(UIText::l(QStringLiteral("テーマを選び直す")));
    again->setLabelFont(Theme::font(12));
    again->setLabelColor(Theme::ai());
    again->setButtonStyle(std::make_shared<PlainButtonStyle>());
    again->setFocusPolicy(Qt::NoFocus);
    again->setShapeHeight(26);
    again->setCursor(Qt::PointingHandCursor);
    const QPointer<BoardModel> board(m_board);
    // A plain pointer to the layout, so the click's code doesn't need the rail after end(), which
    // can remove it. The launcher opens even if the board has gone.
    WindowLayout* layout = &m_layout;
    connect(again, &QAbstractButton::clicked, this, [board, layout] {
        if (board)
            board->tour().end(true);
        layout->setTourLauncherOpen(true);
    }, Qt::QueuedConnection);
    row()->addWidget(again);
    row()->addSpacing(8);
}

void TourRail::addPlaying()
{
    TourPlayer& p = player();
    const QPointer<BoardModel> board(m_board);
    auto* title = new TourTextView(this);
    title->setObjectName(QStringLiteral("tour.rail.subject"));
    title->setText(p.tour() ? TourText::shown(p.tour()->subject, TourText::subjectLimit) : QString());
    title->setTextFont(Theme::font(12, QFont::Medium));
    title->setColor(Theme::glassText2());
    title->setMaxLines(1);
    title->setLayoutWidth(170);
    title->setFixedSize(title->sizeHint().width(), 18);
    // The painted subject is a text a reader reads in the rail, whole even where it is cut.
    AccessibleTraits::setRole(title, QAccessible::StaticText);
    title->setAccessibleName(p.tour() ? p.tour()->subject : QString());
    row()->addWidget(title);
    // Just a tour with a saved date offers to be made again; the date in the hover name is in
    // local time and the short format of the user's locale.
    if (const std::optional<Date>& saved = p.savedAt()) {
        const QLocale locale;
        const QDateTime at = saved->toDateTime().toLocalTime();
        const QString date = locale.toString(at.date(), QLocale::ShortFormat) + u' ' +
                             locale.toString(at.time(), QLocale::ShortFormat);
        Button* again = iconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("tour.rail.regenerate"),
                                   UIText::l(QStringLiteral("%@ に作成（ボードに変更なし）。作り直す"), {date}), 24, 28);
        again->setLabelFont(Theme::font(10.5, QFont::DemiBold));
        again->setLabelColor(Theme::glassText3());
        connect(again, &QAbstractButton::clicked, this, [board] {
            // regenerate() returns something callable that may be empty, hence the test first and
            // the second pair of parentheses to run it.
            if (board && board->tour().regenerate())
                board->tour().regenerate()();
        }, Qt::QueuedConnection);
    }
    row()->addWidget(barDivider());
    // Shared by the two arrows. The label's colour is set by hand to match the enabled state.
    const auto nav = [this](const QString& symbol, const QString& name, const QString& hover, bool disabled) {
        Button* b = iconButton(symbol, name, hover, 28, 28);
        b->setLabelFont(Theme::font(11, QFont::Bold));
        b->setLabelColor(disabled ? Theme::glassText3() : Theme::glassText());
        b->setEnabled(!disabled);
        return b;
    };
    // Off at the first stop, as there is nothing before it; the arrow forward stays on even at the
    // last stop and leaves it to the player what happens there.
    connect(nav(QStringLiteral("chevron.left"), QStringLiteral("tour.rail.previous"), QStringLiteral("前へ（←）"), p.index() == 0),
            &QAbstractButton::clicked, this, [board] {
                if (board)
                    board->tour().previous();
            }, Qt::QueuedConnection);
    m_track = new Track(*this);
    row()->addWidget(m_track);
    connect(nav(QStringLiteral("chevron.right"), QStringLiteral("tour.rail.next"), QStringLiteral("次へ（→）"), false),
            &QAbstractButton::clicked, this, [board] {
                if (board)
                    board->tour().next();
            }, Qt::QueuedConnection);
    const bool on = p.voiceOn();
    Button* voice = iconButton(on ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash"),
                               QStringLiteral("tour.rail.voice"), on ? QStringLiteral("音声をオフ") : QStringLiteral("音声をオン"),
                               28, 28);
    voice->setLabelFont(Theme::font(11.5, QFont::DemiBold));
    voice->setLabelColor(on ? Theme::ai() : Theme::glassText3());
    // Not queued, unlike the buttons that end the tour: switching the voice only leads to the
    // queued rebuild, so this button outlives its click.
    connect(voice, &QAbstractButton::clicked, this, [board] {
        if (board)
            board->tour().toggleVoice();
    });
    if (on) {
        const QString label = speedLabel(p.voiceSpeed());
        // The button is used again with a new label, so a change of speed or of stop doesn't
        // replace a control the user may be on.
        if (m_speed) {
            setButtonText(m_speed, label);
        } else {
            auto* speed = new Button(this);
            m_speed = speed;
            speed->setObjectName(QStringLiteral("tour.rail.speed"));
            HoverName::install(speed, QStringLiteral("読み上げの速さ"), HoverName::Edge::top);
            setButtonText(speed, label);
            speed->setLabelFont(railDigits(11.5, QFont::Medium));
            speed->setLabelColor(Theme::glassText2());
            speed->setShapeSize({34, 28});
            speed->setLabelFill(Theme::ink().withOpacity(0.05), 6);
            speed->setButtonStyle(std::make_shared<PlainButtonStyle>());
            speed->setFocusPolicy(Qt::TabFocus);
            connect(speed, &QAbstractButton::clicked, this, [this, speed, board] {
                // The rail may delete this button while the menu is open (the voice or the tour
                // ends): the menu belongs to no control, opens without a nested loop and goes
                // once closed, and its choice reaches the player through the board.
                auto* menu = new QMenu;
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->setObjectName(QStringLiteral("tour.rail.speedMenu"));
                auto* group = new QActionGroup(menu);
                for (double s : speeds()) {
                    QAction* a = menu->addAction(speedLabel(s));
                    a->setCheckable(true);
                    // Compared exactly, so a speed that isn't in the list leaves every entry
                    // unchecked.
                    a->setChecked(board && board->tour().voiceSpeed() == s);
                    group->addAction(a);
                    connect(a, &QAction::triggered, this, [board, s] {
                        if (board)
                            board->tour().setVoiceSpeed(s);
                    });
                }
                // The menu has no parent, so without this an open one would stay on screen after
                // the rail has gone.
                connect(this, &QObject::destroyed, menu, &QWidget::close);
                // Lifted by its own height, so the menu's lower edge meets the button's upper one.
                menu->popup(speed->mapToGlobal(QPoint(0, 0)) - QPoint(0, int(menu->sizeHint().height())));
            });
        }
        row()->addWidget(m_speed);
        m_texts << label;
    }
    const bool playing = p.playing();
    const QString hover = playing ? QStringLiteral("一時停止（Space）") : QStringLiteral("自動再生（Space）");
    // Name, shape and click are set up once, when the button is made; a second connect on a later
    // rebuild would toggle twice per click. What depends on the playing state is set below on
    // every rebuild.
    if (!m_autoPlay) {
        m_autoPlay = new Button(this);
        m_autoPlay->setObjectName(QStringLiteral("tour.rail.auto"));
        m_autoPlay->setHorizontalPadding(9);
        m_autoPlay->setShapeHeight(26);
        m_autoPlay->setButtonStyle(std::make_shared<PlainButtonStyle>());
        m_autoPlay->setFocusPolicy(Qt::TabFocus);
        connect(m_autoPlay, &QAbstractButton::clicked, this, [board] {
            if (board)
                board->tour().toggleAuto();
        });
    }
    Button* autoPlay = m_autoPlay;
    HoverName::install(autoPlay, hover, HoverName::Edge::top);
    autoPlay->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    const QString caption = UIText::l(playing ? QStringLiteral("一時停止") : QStringLiteral("自動再生"));
    setButtonText(autoPlay, caption);
    autoPlay->setLabelFont(Theme::font(11.5, QFont::DemiBold));
    autoPlay->setLabelColor(playing ? Theme::onAI() : Theme::glassText2());
    autoPlay->setLabelFill(playing ? Theme::aiFill() : Theme::ink().withOpacity(0.06), 13);
    row()->addWidget(autoPlay);
    m_texts << caption;
    // Counts from one: index 0 of five stops reads "1 / 5".
    const QString count = QString::number(p.index() + 1) + QStringLiteral(" / ") + QString::number(p.count());
    if (m_count) {
        m_count->setText(count);
    } else {
        m_count = railLabel(count, railDigits(11.5, QFont::Medium), Theme::glassText3(), this);
        m_count->setObjectName(QStringLiteral("tour.rail.counter"));
        m_count->setContentsMargins(6, 0, 6, 0);
    }
    row()->addWidget(m_count);
    m_texts << count;
}

// The bubbles follow the counter and the track wherever the layout, once it settles, or the
// canvas puts them.
bool TourRail::event(QEvent* event)
{
    // The base class goes first, so the bubbles are placed against the rail as it is after the
    // event. They are the parent's children, so moving them sends no move event back to the rail.
    const bool handled = ChromeBar::event(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::LayoutRequest || type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)
        placeBubbles();
    return handled;
}

// The hover bubble over a segment and the voice notice over the counter float above the rail,
// in the canvas, and take no input.
void TourRail::placeBubbles()
{
    QWidget* host = parentWidget();
    const TourPlayer* p = m_board ? &player() : nullptr;
    // The hovered index outlives a rebuild, so it is checked against the current count: a hover on
    // the eighth stop shows nothing once the tour has five.
    const bool bubble = host && p && m_track && m_hovered && p->tour() && *m_hovered < p->count();
    if (bubble) {
        // Made at first need and then only hidden, so later hovers use the same widget again.
        if (!m_bubble)
            m_bubble = new TourRailBubble(host, Theme::text(), Theme::canvas(), Theme::font(11, QFont::Medium));
        auto* b = static_cast<TourRailBubble*>(m_bubble.data());
        b->setText(TourText::shown(p->tour()->stops[*m_hovered].title, TourText::titleLimit));
        const QRectF seg = m_track->segmentRect(*m_hovered);
        const QPoint top = m_track->mapTo(host, QPoint(int(seg.center().x()), 0));
        // Centred on the segment. The bubble is 22 high, so a lift of 30 leaves 8 points between
        // it and the track.
        b->move(top.x() - b->width() / 2, top.y() - 30);
        b->show();
        b->raise();
    } else if (m_bubble) {
        m_bubble->hide();
    }
    // Needs the counter as its anchor, so the notice is hidden in the phases that have none.
    const bool notice = host && p && m_count && p->voiceNotice();
    if (notice) {
        if (!m_notice)
            m_notice = new TourRailBubble(host, Theme::card(), Theme::waiting(), Theme::font(11));
        m_notice->setObjectName(QStringLiteral("tour.rail.voiceNotice"));
        auto* b = static_cast<TourRailBubble*>(m_notice.data());
        b->setText(TourText::shown(*p->voiceNotice(), TourText::messageLimit));
        const QPoint top = m_count->mapTo(host, QPoint(m_count->width() / 2, 0));
        // Centred on the counter, with 12 points left between the bubble of 22 and the counter's
        // top.
        b->move(top.x() - b->width() / 2, top.y() - 34);
        b->show();
        b->raise();
    } else if (m_notice) {
        m_notice->hide();
    }
}

} // namespace wexly
