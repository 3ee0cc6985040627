// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/intro/PlanWelcomeSlideView.h"

#include "services/platform/Clock.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/intro/PlanWelcomeArtView.h"
#include "ui/platform/ReduceMotion.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Shows one slide: the illustration at the bottom of the stack, a fade above it for full art, and
// the words on top. layText both measures and draws the text, so the height reserved by placeWords
// matches what Words paints. The reveal transition drives opacity and drop together; for full art
// it waits at 0 until a timer started on show fires, otherwise it stands at 1 from the beginning.
constexpr double sideInset = 28;
constexpr double topInset = 20;
constexpr double bottomInset = 4;
constexpr double spacing = 8;

// Lays out a wrapping text from `top` at the words' width, with extra room between lines;
// returns its height and draws it when a painter is given.
double layText(const QString& text, const QFont& font, double lineSpacing, double top, QPainter* painter,
               const QColor& color)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Keeps the shaped text past endLayout, since draw comes after it.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    bool first = true;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Extra room goes between lines, not after the last: three lines of 20 with 3 between them
        // give 66.
        if (!first)
            y += lineSpacing;
        first = false;
        line.setLineWidth(600 - 2 * sideInset);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (painter) {
        painter->setPen(color);
        layout.draw(painter, QPointF(sideInset, top));
    }
    return y;
}

QFont titleFont() { return Theme::font(20, QFont::DemiBold); }
QFont bodyFont() { return Theme::font(13.5); }

// The title and body, drawn at the reveal's opacity.
class Words : public QWidget {
public:
    Words(const PlanWelcomeSlide& slide, std::function<double()> opacity, QWidget* parent)
        : QWidget(parent), m_slide(slide), m_opacity(std::move(opacity))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(slide.title);
        setAccessibleDescription(slide.body);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double opacity = m_opacity();
        if (!(opacity > 0))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setOpacity(opacity);
        const bool dark = Appearance::isDark(this);
        // The line spacings 2 and 3 and the insets must match wordsHeight, or the words outgrow
        // the widget sized from it.
        const double titleHeight = layText(m_slide.title, titleFont(), 2, topInset, &painter,
                                           Theme::resolve(Theme::text(), dark));
        layText(m_slide.body, bodyFont(), 3, topInset + titleHeight + spacing, &painter,
                Theme::resolve(Theme::text2(), dark));
    }

private:
    PlanWelcomeSlide m_slide;
    std::function<double()> m_opacity;
};

// The band over a full illustration's lower part, fading from clear at 66 % to panel at 84 %.
class Fade : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor panel = Theme::resolve(Theme::panel(), Appearance::isDark(this));
        // On the 450 high slide the ramp runs from 297 to 378 and reaches 92 % at 337.5; past both
        // ends the end colours hold.
        QLinearGradient gradient(QPointF(0, 0.66 * height()), QPointF(0, 0.84 * height()));
        QColor clear = panel;
        clear.setAlphaF(0);
        QColor most = panel;
        most.setAlphaF(float(panel.alphaF() * 0.92));
        gradient.setColorAt(0, clear);
        gradient.setColorAt(0.5, most);
        gradient.setColorAt(1, panel);
        painter.fillRect(rect(), gradient);
    }
};

} // namespace

// Creation order is stacking order: art, fade, words. m_reveal has to exist before the words,
// whose opacity is read from it.
PlanWelcomeSlideView::PlanWelcomeSlideView(PlanWelcomeSlide slide, bool still, QWidget* parent)
    : QWidget(parent), m_slide(std::move(slide)), m_still(still)
{
    setFixedSize(600, 450);
    m_art = new PlanWelcomeArtView(m_slide.art, still, this);
    m_art->move(0, 0);
    m_reveal = std::make_unique<Transition>(m_slide.art.isFull() ? 0.0 : 1.0, [this] { placeWords(); });
    if (m_slide.art.isFull()) {
        auto* fade = new Fade(this);
        fade->setGeometry(0, 0, 600, 450);
        fade->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_words = new Words(m_slide, [this] { return wordsOpacity(); }, this);
    placeWords();
}

PlanWelcomeSlideView::~PlanWelcomeSlideView() = default;

double PlanWelcomeSlideView::wordsOpacity() const { return std::clamp(m_reveal->value(), 0.0, 1.0); }

int PlanWelcomeSlideView::wordsTop() const { return m_words->y(); }

double PlanWelcomeSlideView::wordsHeight(const PlanWelcomeSlide& slide)
{
    const QColor none;
    return topInset + layText(slide.title, titleFont(), 2, 0, nullptr, none) + spacing
        + layText(slide.body, bodyFont(), 3, 0, nullptr, none) + bottomInset;
}

void PlanWelcomeSlideView::placeWords()
{
    // Rounded up so that the last line is not cut. For full art, words 170 high rest at 450 - 170
    // = 280 and start 10 lower, at 290.
    const int height = int(std::ceil(wordsHeight(m_slide)));
    if (m_slide.art.isFull()) {
        const double drop = 10 * (1 - wordsOpacity());
        m_words->setGeometry(0, int(std::lround(450 - height + drop)), 600, height);
    } else {
        // Under the art, but never past the slide's foot, where the bar of dots and buttons
        // begins: words taller than the room left rise over the art's lower edge.
        m_words->setGeometry(0, std::min(m_art->height(), 450 - height), 600, height);
    }
    // Opacity can change while the rounded place stays the same, so the repaint is asked for
    // outright.
    m_words->update();
}

void PlanWelcomeSlideView::resizeEvent(QResizeEvent*) { placeWords(); }

// Starts the reveal for full art. Once the target is 1 it has begun or ended, and showing the
// slide again leaves it alone.
void PlanWelcomeSlideView::showEvent(QShowEvent*)
{
    if (!m_slide.art.isFull() || m_reveal->target() >= 1)
        return;
    if (m_still || ReduceMotion::enabled()) {
        m_reveal->jumpTo(1);
        placeWords();
        return;
    }
    // Seconds to milliseconds: a scene of 6 s waits (6 - 1.9) × 1000 = 4100.
    const int waitMs = int(std::lround((m_slide.art.duration() - 1.9) * 1000));
    m_wait = Clock::shared().startSingleShot(waitMs, [this] { m_reveal->animateTo(1, Curve::easeOut(0.7)); });
}

// Gives up a wait that has not fired; the target is then still 0, so the next show starts the full
// wait over.
void PlanWelcomeSlideView::hideEvent(QHideEvent*) { m_wait.reset(); }

} // namespace wexly
