// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/present/PresentationMask.h"

#include "models/board/BoardModel.h"
#include "models/project/Presentation.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/present/ShowFade.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

namespace wexly {

namespace {

// Takes the pointer over the whole canvas, the hole included; paints nothing itself.
class MaskCatcher final : public QWidget {
public:
    // A child of the canvas, laid over its whole area. Mouse tracking brings moves with no button
    // held, which pointerMoved() needs; the event filter lets it follow the canvas's size.
    MaskCatcher(Presentation& presentation, QWidget* canvas) : QWidget(canvas), m_presentation(presentation)
    {
        setObjectName(QStringLiteral("presentationMask"));
        setAccessibleName(UIText::l(QStringLiteral("発表中。押すか → で次へ、Esc で終わる")));
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setGeometry(canvas->rect());
        canvas->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The canvas still has to handle its own resize.
        return false;
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Other buttons do nothing, but are accepted below all the same, so they do not pass on to
        // the canvas.
        if (event->button() == Qt::LeftButton)
            m_presentation.next();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        m_presentation.pointerMoved();
        event->accept();
    }
    // Qt delivers the second press of a quick pair as a double click; treated as a press, two fast
    // clicks advance twice.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    // Accepted so that the wheel does not reach the canvas and move the board under the show.
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    Presentation& m_presentation;
};

} // namespace

PresentationMask::PresentationMask(const CanvasContext& context, Presentation& presentation)
    : CanvasLayer(context), m_presentation(presentation), m_presence(0, [this] { changed(); })
{
    m_catcher = new MaskCatcher(presentation, &context.view);
    // A child added to a parent already on screen stays hidden until it is shown.
    m_catcher->show();
    // Clicks count at once; only the black comes in over time.
    m_presence.animateTo(1, ShowFade::curve());
    // The fader gets the black's current level, not 1: a show ended early in its fade in goes on
    // from, say, 0.4.
    connect(&presentation, &Presentation::leaving, this,
            [this] { ShowFader::start(m_context.view, m_context.view.rect(), QPixmap(), m_presence.value()); });
    // The hole depends on both the current slide and the viewport, so a change in either needs a
    // repaint.
    connect(&presentation, &Presentation::indexChanged, this, [this] { changed(); });
    connect(&context.board, &BoardModel::viewportChanged, this, [this] { changed(); });
}

// The canvas owns the catcher as well and may have deleted it first; the QPointer is then null,
// and deleting null does nothing.
PresentationMask::~PresentationMask() { delete m_catcher.data(); }

void PresentationMask::paintMask(QPainter& painter, QSizeF size, const std::optional<Rect>& hole)
{
    QPainterPath path;
    // A point in the hole lies in both rectangles, an even count, and stays unpainted; elsewhere
    // it lies in one and turns black.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(QPointF(0, 0), size));
    if (hole)
        path.addRect(QRectF(hole->origin.x, hole->origin.y, hole->size.width, hole->size.height));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::black);
    painter.restore();
}

void PresentationMask::paint(QPainter& painter)
{
    painter.setOpacity(m_presence.value());
    // With no current rectangle there is no hole, and the whole canvas goes black.
    paintMask(painter, QSizeF(m_context.view.size()), m_presentation.currentScreenRect());
}

} // namespace wexly
