// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/intro/PlanWelcomeSheet.h"

#include "services/localization/UIText.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/intro/PlanWelcomeSlideView.h"
#include "ui/platform/ReduceMotion.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>

namespace wexly {

namespace {

// Runs a paged introduction in a fixed 600 by 516 dialog: a clipped area for the slides above, and
// a bar with dots and buttons below. A click on a button leads to go, accept or reject. go turns
// the shown slide into the leaving one, and showPage then builds its successor, restarts the push,
// tells the dots and refits the bar. While the push runs, placeSlides moves and fades both views,
// and at the end it deletes the leaving one. m_current and m_leaving carry this state and must be
// set before the push starts.
constexpr int sheetWidth = 600;
constexpr int slideHeight = 450;
constexpr int barHeight = 18 + 30 + 18;

QString l(const char* key) { return UIText::l(QString::fromUtf8(key)); }

// One capsule per slide, the current one long; the change of page slides between them.
class PageDots : public QWidget {
public:
    PageDots(int count, QWidget* parent) : QWidget(parent), m_count(count), m_motion(1, [this] { update(); })
    {
        // Room for the small dots with gaps of 6, plus 10 for the one that is grown: 4 slides need
        // 24 + 18 + 10 = 52.
        setFixedSize(std::max(0, count * 6 + (count - 1) * 6 + 10), 6);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setPage(int page, bool animated)
    {
        m_previous = m_page;
        m_page = page;
        if (animated)
        {
            m_motion.jumpTo(0);
            m_motion.animateTo(1, Curve::spring({0.3, 1, 0}));
        }
        else
            m_motion.jumpTo(1);
        setAccessibleName(PlanWelcomeSheet::dotsLabel(page, m_count));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Appearance::isDark(this);
        const double k = std::clamp(m_motion.value(), 0.0, 1.0);
        double x = 0;
        for (int i = 0; i < m_count; ++i) {
            // The two changing dots share one growth: at k = 0.25 the new one is 8.5 wide and the
            // old one 13.5, so the row keeps its full width throughout.
            const double grown = i == m_page ? k : (i == m_previous && m_previous != m_page ? 1 - k : 0);
            const double width = 6 + 10 * grown;
            QColor fill = Theme::resolve(Theme::text3(), dark);
            fill.setAlphaF(float(fill.alphaF() * 0.45));
            if (i == m_page)
                fill = Theme::resolve(Theme::text(), dark);
            QPainterPath capsule;
            capsule.addRoundedRect(QRectF(x, 0, width, 6), 3, 3);
            painter.fillPath(capsule, fill);
            x += width + 6;
        }
    }

private:
    int m_count;
    int m_page = 0;
    int m_previous = 0;
    Transition m_motion;
};

} // namespace

QList<PlanWelcomeSlide> IntroSlides::slides()
{
    return {
        {l("ボードもコードも、このプロジェクトの中に！"),
         // The key is shown with this system's names.
         UIText::shownKeys(l("左にボードとファイルの一覧、真ん中にボード（上の切り替えでエディタ）、右に Wexly AI、⌘J で下にターミナルが開きます。"
                             "ボードはプロジェクトのフォルダ（.tessary）に保存されるので、コードと一緒に置いておけます。")),
         PlanWelcomeArt::workspace()},
        {l("Wexly AI と Claude Code・Codex が、ボードに図や表を描ける！"),
         l("右のパネルの Wexly AI に頼めるほか、ターミナルからお使いの Claude Code・Codex をつなげます。"
           "どれもボードとコードを読んだうえで、図・表・付箋をボードに置きます。"),
         PlanWelcomeArt::cursors(true)},
        {l("AI の作業は、コメントとキャッチアップで確かめよう！"),
         l("図や付箋にコメントすると、AI がその場で答えます。キャッチアップでは、ボードの該当する所を示しながら、作業の中身を声で説明します。"),
         PlanWelcomeArt::commentAndCatchUp()},
        {l("AI と同じボードで、考えて進めよう！"),
         l("AI が描いた図は、そのまま動かしたり書き足したりできます。AI も、あなたが置いた物を含めてボードを読んだうえで、次の作業をします。"),
         PlanWelcomeArt::ensemble()},
    };
}

QString PlanWelcomeSheet::dotsLabel(int page, int count)
{
    return QString::number(page + 1) + QStringLiteral(" / ") + QString::number(count);
}

// Builds what showPage touches first: the push, the slide area, the dots and the buttons. The
// first slide is made last, and goes in without a push because nothing is leaving.
PlanWelcomeSheet::PlanWelcomeSheet(QList<PlanWelcomeSlide> slides, int page, bool still, QWidget* parent)
    : QDialog(parent), m_slides(std::move(slides)), m_still(still), m_page(page)
{
    Q_ASSERT(!m_slides.isEmpty() && page >= 0 && page < m_slides.size());
    setObjectName(QStringLiteral("intro.sheet"));
    setWindowTitle(l("Wexly の紹介"));
    setFixedSize(sheetWidth, slideHeight + barHeight);
    m_push = std::make_unique<Transition>(1, [this] { placeSlides(); });
    // The window it was a sheet of takes the keyboard back: without a window manager to hand
    // it over, the next keys (Ctrl+Q among them) would reach no window.
    connect(this, &QDialog::finished, this, [this] {
        if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
            owner->activateWindow();
    });

    // Parent of the slides: it clips them while they are pushed sideways and keeps them stacked
    // below the buttons, which are later children of the sheet.
    m_area = new QWidget(this);
    m_area->setGeometry(0, 0, sheetWidth, slideHeight);

    m_dots = new PageDots(int(m_slides.size()), this);
    m_dots->setObjectName(QStringLiteral("intro.dots"));
    m_dots->move(28, slideHeight + 18 + 12);

    const QFont medium = Theme::font(12.5, QFont::Medium);
    m_back = new Button(this);
    m_back->setObjectName(QStringLiteral("intro.back"));
    m_back->setButtonStyle(std::make_shared<RaisedButtonStyle>(7));
    m_back->setText(l("戻る"));
    m_back->setLabelFont(medium);
    m_back->setLabelColor(Theme::text());
    m_back->setHorizontalPadding(14);
    m_back->setShapeHeight(30);
    connect(m_back, &QAbstractButton::clicked, this, [this] { go(-1); });

    m_main = new Button(this);
    m_main->setObjectName(QStringLiteral("intro.main"));
    m_main->setLabelFont(Theme::font(12.5, QFont::DemiBold));
    m_main->setLabelColor(Theme::onAI());
    m_main->setHorizontalPadding(18);
    m_main->setShapeHeight(30);
    m_main->setLabelFill(Theme::aiFill(), 8);
    connect(m_main, &QAbstractButton::clicked, this, &PlanWelcomeSheet::pressMain);

    m_close = new Button(this);
    m_close->setObjectName(QStringLiteral("intro.close"));
    m_close->setSymbol(QStringLiteral("xmark"));
    m_close->setLabelFont(Theme::font(10.5, QFont::Bold));
    m_close->setLabelColor(Theme::text2());
    m_close->setShapeSize(QSizeF(26, 26));
    const auto faded = [](bool dark) {
        QColor panel = Theme::resolve(Theme::panel(), dark);
        panel.setAlphaF(float(panel.alphaF() * 0.85));
        return panel;
    };
    m_close->setLabelFill(Theme::pair(faded(false), faded(true)), 13);
    m_close->setLabelOutline(Theme::line(), 13);
    m_close->setAccessibleName(l("閉じる"));
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);

    showPage();
}

// Defined here, where Transition is a complete type: the header just declares it, and unique_ptr
// needs the full type to delete it.
PlanWelcomeSheet::~PlanWelcomeSheet() = default;

double PlanWelcomeSheet::pushProgress() const { return std::clamp(m_push->value(), 0.0, 1.0); }

// Does not check the range itself: pressMain stops on the last page, and the back button is hidden
// on page 0. m_forward is set before showPage, as placeSlides takes the side from it.
void PlanWelcomeSheet::go(int step)
{
    m_forward = step > 0;
    m_page += step;
    // A click during a push drops the slide still on its way out; the half-arrived one becomes the
    // leaving one, and the push begins again from 0.
    delete m_leaving;
    m_leaving = m_current;
    m_current = nullptr;
    showPage();
}

void PlanWelcomeSheet::pressMain()
{
    if (m_page + 1 == m_slides.size())
        accept();
    else
        go(+1);
}

void PlanWelcomeSheet::showPage()
{
    m_current = new PlanWelcomeSlideView(m_slides[m_page], m_still, m_area);
    const bool animated = m_leaving && !m_still && !ReduceMotion::enabled();
    if (animated) {
        // Setting an effect deletes the one a view had, so a slide caught in mid-push starts with
        // a fresh one.
        for (QWidget* view : {static_cast<QWidget*>(m_current), static_cast<QWidget*>(m_leaving)})
            view->setGraphicsEffect(new QGraphicsOpacityEffect(view));
        m_push->jumpTo(0);
        m_push->animateTo(1, Curve::spring({0.35, 1, 0}));
    } else {
        m_push->jumpTo(1);
    }
    m_current->show();
    static_cast<PageDots*>(m_dots)->setPage(m_page, animated);
    // Puts both views at their starting places without waiting for the push to step. With no push,
    // progress is 1 and this removes a view still leaving.
    placeSlides();
    refreshBar();
}

// Turns push progress into places and opacities. Going forward at 0.25, the new slide is at x =
// 450 with opacity 0.25 and the old one at -150 with 0.75, edge to edge; going back mirrors the
// signs.
void PlanWelcomeSheet::placeSlides()
{
    const double k = pushProgress();
    const double side = m_forward ? 1 : -1;
    if (m_current) {
        m_current->move(int(std::lround(side * sheetWidth * (1 - k))), 0);
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_current->graphicsEffect()))
            effect->setOpacity(k);
    }
    if (m_leaving) {
        m_leaving->move(int(std::lround(-side * sheetWidth * k)), 0);
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_leaving->graphicsEffect()))
            effect->setOpacity(1 - k);
    }
    // At rest the old slide goes, and the new one drops its opacity effect, which it no longer
    // needs.
    if (k >= 1) {
        delete m_leaving;
        m_leaving = nullptr;
        if (m_current && m_current->graphicsEffect())
            m_current->setGraphicsEffect(nullptr);
    }
}

// Label widths vary with the text, so it is set before the size hints are read, and the buttons
// are laid out from the right edge inwards.
void PlanWelcomeSheet::refreshBar()
{
    const bool last = m_page + 1 == m_slides.size();
    m_main->setText(last ? l("完了") : l("次へ"));
    // Hiding it on the first page also keeps go(-1) from stepping below 0.
    m_back->setVisible(m_page > 0);
    const int barMiddle = slideHeight + barHeight / 2;
    const QSize mainSize = m_main->sizeHint();
    m_main->setGeometry(sheetWidth - 28 - mainSize.width(), barMiddle - mainSize.height() / 2, mainSize.width(),
                        mainSize.height());
    const QSize backSize = m_back->sizeHint();
    // The outset is room around the visible shape. Allowing for it puts the shape, not the widget,
    // 8 from the main button and centres its 30 height on the bar: with a top outset of 2, the
    // widget starts at 483 - 17 = 466 and the shape at 468.
    const QMarginsF outset = m_back->buttonStyle().outset();
    m_back->setGeometry(m_main->x() - 8 - backSize.width() + int(outset.right()),
                        barMiddle - int(30 / 2 + outset.top()), backSize.width(), backSize.height());
    const QSize closeSize = m_close->sizeHint();
    m_close->setGeometry(sheetWidth - 14 - closeSize.width(), 14, closeSize.width(), closeSize.height());
    m_close->raise();
}

// Return and Escape go through the buttons' click, so keyboard and mouse share one path. The base
// class is not called, which leaves out QDialog's own handling of these keys.
void PlanWelcomeSheet::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_main->click();
        return;
    case Qt::Key_Escape:
        m_close->click();
        return;
    default:
        // No other key moves between slides.
        event->accept();
    }
}

void PlanWelcomeSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::resolve(Theme::panel(), Appearance::isDark(this)));
}

} // namespace wexly
