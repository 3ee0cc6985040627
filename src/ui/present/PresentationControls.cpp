// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/present/PresentationControls.h"

#include "models/project/Presentation.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/design/WidgetOpacity.h"
#include "ui/present/ShowFade.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly {

namespace {

// The same white in both halves of the pair, since paintEvent() lays the labels on a black pill
// whatever the theme. The static is built on the first call, so the reference stays valid for
// later callers.
const ThemeColor& white()
{
    static const ThemeColor colour = Theme::pair(Qt::white, Qt::white);
    return colour;
}

// Made without a parent: the caller has to add it to the pill's layout, which takes it over as a
// child of the pill.
Button* pillButton(const QString& name, const QString& symbol, const QString& help, std::function<void()> action)
{
    auto* button = new Button;
    button->setObjectName(name);
    button->setButtonStyle(HoverButtonStyle::shared());
    button->setSymbol(symbol);
    button->setLabelFont(Theme::font(13, QFont::DemiBold));
    button->setLabelColor(white());
    button->setShapeSize(QSizeF(30, 30));
    // Tab can reach the button, but a click does not move the focus to it.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(UIText::l(help));
    HoverName::install(button, help);
    // The button is also the context object, so the connection goes with it.
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
    return button;
}

} // namespace

// m_visible already starts as true, so the reveal() at the end of the constructor changes nothing
// in setShown() and just starts the countdown. That is why the first fade is set going separately
// below.
PresentationControls::PresentationControls(Presentation& presentation, QWidget* parent, bool fadeIn)
    : QWidget(parent), m_presentation(presentation), m_opacity(fadeIn ? 0 : 1, [this] { faded(); })
{
    setObjectName(QStringLiteral("presentationControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    // The handlers below keep this plain pointer, so the show has to outlive the pill.
    Presentation* show = &presentation;
    m_previous = pillButton(QStringLiteral("present.previous"), QStringLiteral("chevron.left"),
                            QStringLiteral("前へ（←）"), [show] { show->previous(); });
    row->addWidget(m_previous);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("present.counter"));
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setAlignment(Qt::AlignCenter);
    // Keeps the buttons beside it in place while the text stays narrower than this, as when "9 /
    // 12" becomes "10 / 12".
    m_counter->setMinimumWidth(56);
    QFont counterFont = Theme::font(12.5, QFont::DemiBold);
    m_counter->setFont(counterFont);
    m_counter->setStyleSheet(QStringLiteral("color: white"));
    row->addWidget(m_counter);
    m_next = pillButton(QStringLiteral("present.next"), QStringLiteral("chevron.right"), QStringLiteral("次へ（→）"),
                        [show] { show->next(); });
    row->addWidget(m_next);
    // An empty widget that merely reserves 9 by 18 in the row; paintEvent() finds it by its object
    // name and draws the line there. Renaming it here alone would lose the line.
    auto* separator = new QWidget(this);
    separator->setFixedSize(9, 18);
    separator->setObjectName(QStringLiteral("present.separator"));
    row->addWidget(separator);
    row->addWidget(pillButton(QStringLiteral("present.notes"), QStringLiteral("text.bubble"),
                              QStringLiteral("カンペを重ねる（N）"),
                              [show] { show->setShowsNotesOverlay(!show->showsNotesOverlay()); }));
    auto* end = new Button(this);
    end->setObjectName(QStringLiteral("present.end"));
    end->setButtonStyle(std::make_shared<PlainButtonStyle>());
    end->setText(UIText::l(QStringLiteral("終える")));
    end->setLabelFont(Theme::font(12.5, QFont::DemiBold));
    end->setLabelColor(white());
    end->setHorizontalPadding(12);
    end->setShapeHeight(30);
    end->setFocusPolicy(Qt::TabFocus);
    HoverName::install(end, QStringLiteral("発表を終える（Esc）"));
    connect(end, &QAbstractButton::clicked, this, [show] { show->end(); });
    row->addWidget(end);

    m_hide = Clock::shared().makeTimer(hideAfterMs, Clock::TimerKind::singleShot, [this] { setShown(false); });
    connect(&presentation, &Presentation::indexChanged, this, [this] {
        refresh();
        reveal();
    });
    // A change to the slides updates the counter and the buttons but does not bring a hidden pill
    // back, unlike a change of index.
    connect(&presentation, &Presentation::slidesChanged, this, &PresentationControls::refresh);
    connect(&presentation, &Presentation::pointerMovesChanged, this, &PresentationControls::reveal);
    refresh();
    reveal();
    // Without this the opacity would stay at its initial 0, because setShown(true) returned early.
    // The 0 is applied at once so that the pill is not drawn fully before the first step.
    if (fadeIn) {
        applyWidgetOpacity(this, 0);
        m_opacity.animateTo(1, ShowFade::curve());
    }
}

PresentationControls::~PresentationControls() = default;

QString PresentationControls::counterText() const
{
    // The index counts from 0: index 2 of 5 slides reads "3 / 5".
    return QStringLiteral("%1 / %2").arg(m_presentation.index() + 1).arg(m_presentation.slides().size());
}

void PresentationControls::refresh()
{
    m_counter->setText(counterText());
    m_previous->setEnabled(m_presentation.index() > 0);
    // The show itself decides whether there is a next slide; the index is not compared with the
    // count here.
    m_next->setEnabled(m_presentation.nextID().has_value());
}

void PresentationControls::reveal()
{
    // On a pill that is already shown this does nothing, yet the countdown still starts over:
    // moves at 0 s and 1.5 s hide it at 3.5 s.
    setShown(true);
    m_hide->start();
}

void PresentationControls::setShown(bool value)
{
    // Keeps a stream of pointer moves from restarting the fade and sending the signal each time.
    if (m_visible == value)
        return;
    // Set before the animation starts, because faded() reads it to tell a fade out from a fade in.
    m_visible = value;
    // Hiding, it takes no clicks from the start of its fade: they reach the mask.
    setAttribute(Qt::WA_TransparentForMouseEvents, !value);
    // The end of the last fade out hid the widget, so it must be visible again before it can fade
    // in.
    if (value)
        setVisible(true);
    m_opacity.animateTo(value ? 1 : 0, ShowFade::curve());
    // Applies the present value without waiting for the first step; if no fade is running, it also
    // hides the pill right here.
    faded();
    emit shownChanged();
}

void PresentationControls::faded()
{
    applyWidgetOpacity(this, m_opacity.value());
    // Out of sight it is out of the way too.
    if (!m_visible && !m_opacity.isRunning() && !isHidden()) {
        setVisible(false);
        emit shownChanged();
    }
}

void PresentationControls::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1 wide outline falls on whole pixels and is not cut off at the widget's
    // edge.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    // A radius of half the height makes the ends semicircles: a widget 38 high gives a pill of 37
    // and a radius of 18.5.
    capsule.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.fillPath(capsule, QColor(0, 0, 0, int(0.62 * 255)));
    painter.setPen(QPen(QColor(255, 255, 255, int(0.12 * 255)), 1));
    painter.drawPath(capsule);
    const QWidget* separator = findChild<QWidget*>(QStringLiteral("present.separator"));
    if (separator) {
        // QRect's centre is a whole pixel, so the half moves the line to its middle: for a
        // separator at x 100 and 9 wide, 104 becomes 104.5.
        const double x = separator->geometry().center().x() + 0.5;
        painter.setPen(QPen(QColor(255, 255, 255, int(0.25 * 255)), 1));
        painter.drawLine(QPointF(x, separator->geometry().top()), QPointF(x, separator->geometry().bottom()));
    }
}

} // namespace wexly
