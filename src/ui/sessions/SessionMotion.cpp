// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/SessionMotion.h"

#include "ui/design/Transition.h"
#include "ui/platform/ReduceMotion.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QWidget>

namespace wexly::SessionMotion {

namespace {

constexpr char playerName[] = "sessionMotion";
constexpr char leavingProperty[] = "sessionMotionLeaving";

// Draws its widget faded, scaled about its centre and moved down by the share `amount` of the
// way from the move's start (0) to the widget's place (1).
class MoveEffect final : public QGraphicsEffect {
public:
    MoveEffect(const Move& move, QObject* parent) : QGraphicsEffect(parent), m_move(move) {}
    void setAmount(double amount)
    {
        m_amount = amount;
        update();
    }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        QRectF box = rect.adjusted(0, 0, 0, m_move.drop + 1);
        if (m_move.turn != 0) {
            // Room for any turn about the centre.
            const double side = std::hypot(rect.width(), rect.height());
            box |= QRectF(rect.center() - QPointF(side, side) / 2, QSizeF(side, side));
        }
        return box;
    }
    void draw(QPainter* painter) override
    {
        // A spring passes its target a little: the opacity stays within 0 to 1, the scale may
        // pass 1 for a moment.
        const double amount = m_amount;
        painter->save();
        if (m_move.fades)
            painter->setOpacity(painter->opacity() * std::clamp(amount, 0.0, 1.0));
        const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
        const double scale = m_move.scale + (1 - m_move.scale) * amount;
        painter->translate(box.center() + QPointF(0, m_move.drop * (1 - amount)));
        painter->scale(scale, scale);
        painter->rotate(m_move.turn * (1 - amount));
        painter->translate(-box.center());
        drawSource(painter);
        painter->restore();
    }

private:
    Move m_move;
    double m_amount = 0;
};

// Runs one entrance or exit: owned by the widget it moves.
class Player final : public QObject {
public:
    Player(QWidget* widget, const Move& move, double from, double to, bool deleteAtEnd)
        : QObject(widget), m_widget(widget), m_to(to), m_deleteAtEnd(deleteAtEnd),
          m_effect(new MoveEffect(move, widget)), m_transition(from, [this] { frame(); })
    {
        setObjectName(QString::fromLatin1(playerName));
        m_effect->setAmount(from);
        widget->setGraphicsEffect(m_effect);
        m_transition.animateTo(to, move.curve);
        // Already there: done once the caller has placed the widget.
        if (!m_transition.isRunning())
            QMetaObject::invokeMethod(this, [this] { frame(); }, Qt::QueuedConnection);
    }
    double amount() const { return m_transition.value(); }

private:
    void frame()
    {
        if (!m_widget || m_done)
            return;
        if (m_transition.isRunning()) {
            m_effect->setAmount(m_transition.value());
            return;
        }
        m_effect->setAmount(m_to);
        m_done = true;
        if (m_deleteAtEnd) {
            m_widget->hide();
            m_widget->deleteLater();
            return;
        }
        // At rest the widget draws itself again, without the effect's picture.
        QWidget* widget = m_widget;
        widget->setGraphicsEffect(nullptr);
        deleteLater();
    }

    QPointer<QWidget> m_widget;
    double m_to;
    bool m_deleteAtEnd;
    bool m_done = false;
    MoveEffect* m_effect;
    Transition m_transition;
};

// A still picture of a widget at its size.
class Picture final : public QWidget {
public:
    Picture(const QPixmap& pixmap, const QSize& size, QWidget* parent) : QWidget(parent), m_pixmap(pixmap), m_size(size)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(size);
    }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_pixmap);
    }

private:
    QPixmap m_pixmap;
    QSize m_size;
};

Player* playerOf(const QWidget* widget)
{
    return widget ? widget->findChild<Player*>(QString::fromLatin1(playerName), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

Move chip() { return {0.7, 0, Motion::lift()}; }

Move list() { return {1, 4, Curve::easeOut(0.12)}; }

Move turn(double degrees) { return {1, 0, Curve::easeOut(0.12), degrees, false}; }

bool animates() { return !ReduceMotion::enabled(); }

void enter(QWidget* widget, const Move& move, double from)
{
    if (!widget || !animates() || move.curve.duration() <= 0 || from >= 1)
        return;
    delete playerOf(widget);
    new Player(widget, move, std::max(0.0, from), 1, false);
}

QWidget* leave(QWidget* widget, QWidget* parent, const Move& move)
{
    if (!widget || !parent || !animates() || move.curve.duration() <= 0 || !widget->isVisible())
        return nullptr;
    Player* entering = playerOf(widget);
    const double from = entering ? std::clamp(entering->amount(), 0.0, 1.0) : 1.0;
    delete entering;
    // The picture without an entrance under way.
    widget->setGraphicsEffect(nullptr);
    if (from <= 0)
        return nullptr; // nothing of it showed yet
    auto* picture = new Picture(widget->grab(), widget->size(), parent);
    picture->setObjectName(widget->objectName() + QStringLiteral(".leaving"));
    picture->setProperty(leavingProperty, true);
    new Player(picture, move, from, 0, true);
    return picture;
}

bool isLeaving(const QWidget* widget) { return widget && widget->property(leavingProperty).toBool(); }

double shown(const QWidget* widget)
{
    const Player* player = playerOf(widget);
    return player ? player->amount() : 1.0;
}

} // namespace wexly::SessionMotion
