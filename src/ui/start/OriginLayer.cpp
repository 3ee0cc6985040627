// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start/OriginLayer.h"

#include "models/board/BoardModel.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/StageLayout.h"
#include "ui/design/Transition.h"
#include "ui/start/OriginView.h"

#include <QtCore/QVariant>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>

namespace wexly {

namespace {

// The panel's last picture, fading out over the canvas after the panel itself is gone.
class FadingPicture final : public QLabel {
public:
    FadingPicture(const QPixmap& picture, const QRect& geometry, QWidget* parent)
        : QLabel(parent), m_fade(1, [this] { step(); })
    {
        setPixmap(picture);
        setGeometry(geometry);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_effect);
        show();
        m_fade.animateTo(0, Curve::easeOut(0.2));
    }

private:
    void step()
    {
        m_effect->setOpacity(m_fade.value());
        if (!m_fade.isRunning())
            deleteLater();
    }
    Transition m_fade;
    QGraphicsOpacityEffect* m_effect;
};

// Marks a panel that the layer of a board that went left on screen for the layer of the board
// shown in its place.
constexpr char handedOverProperty[] = "originHandedOver";

// The panel goes: the canvas takes the keyboard back when the panel held it, as it does
// whenever it is shown (hidden, the panel would hand it to whatever comes next in the window).
void putAway(OriginView& view)
{
    QWidget* canvas = view.parentWidget();
    QWidget* focused = view.window()->focusWidget();
    if (canvas && canvas->isVisible() && focused && view.isAncestorOf(focused))
        canvas->setFocus(Qt::OtherFocusReason);
    // The panel may be inside its own event handler: the press that dismissed it.
    view.hide();
    view.deleteLater();
}

// The panel a layer of this canvas handed over, now taken.
OriginView* takeHandedOver(BoardCanvasView& canvas)
{
    for (OriginView* view : canvas.findChildren<OriginView*>(QString(), Qt::FindDirectChildrenOnly))
        if (view->property(handedOverProperty).toBool()) {
            view->setProperty(handedOverProperty, QVariant());
            return view;
        }
    return nullptr;
}

} // namespace

OriginLayer::OriginLayer(const CanvasContext& context) : CanvasLayer(context)
{
    BoardCanvasView& canvas = context.view;
    const QRectF area = canvas.chrome().startPanel;
    // The panel over the board shown before this one (the placeholder before the first load)
    // goes on as it is, with what was typed into it and the keyboard, not rising again.
    m_view = takeHandedOver(canvas);
    if (!m_view) {
        m_view = new OriginView(canvas.model(), area.width(), &canvas);
        QPointer<BoardCanvasView> host(&canvas);
        m_view->setOpenSettings([host] {
            if (host)
                host->openSettingsPage(QStringLiteral("ai"));
        });
    }
    for (auto signal : {&BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged})
        connect(&context.board, signal, this, [this] { syncLater(); });
    sync();
    m_view->show();
    m_view->raise();
}

OriginView* OriginLayer::view() const { return m_view; }

OriginLayer::~OriginLayer()
{
    if (!m_view)
        return;
    QWidget* canvas = m_view->parentWidget();
    // Only a panel put away on its own board fades: with another board shown (the first load's
    // board taking the placeholder's place among them) the new board's layers take its place.
    const bool boardShown = m_context.view.board() == &m_context.board;
    if (canvas && !boardShown && m_view->isVisible() && OriginView::isShown(m_context.view.model())) {
        // The board shown now has the panel too, and its layer is made next, in the same turn:
        // a panel made anew would drop the keys typed into this one and take the keyboard only
        // on a later turn, after keys already waiting. Should no layer take it, it goes then.
        m_view->setProperty(handedOverProperty, true);
        QMetaObject::invokeMethod(
            canvas,
            [view = m_view] {
                if (view && view->property(handedOverProperty).toBool())
                    putAway(*view);
            },
            Qt::QueuedConnection);
        return;
    }
    if (canvas && boardShown && m_view->isVisible() && m_view->width() > 0 && m_view->height() > 0)
        new FadingPicture(m_view->grab(), m_view->geometry(), canvas);
    putAway(*m_view);
}

void OriginLayer::sync()
{
    syncDone();
    if (!m_view)
        return;
    const QRectF area = m_context.view.chrome().startPanel;
    m_view->setGeometry(area.toAlignedRect());
    m_view->setAvailable(area.width());
}

} // namespace wexly
