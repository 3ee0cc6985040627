// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas overlay of comment threads: outlines of the elements the current thread refers
// to, one pin per visible thread near the visible area, the pin and composer of a comment
// being written, and the open thread's card beside its pin.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>
#include <optional>

namespace wexly {

class CommentComposer;
class CommentPin;
class CommentThread;

class CommentsLayer final : public CanvasLayer {
public:
    explicit CommentsLayer(const CanvasContext& context);
    ~CommentsLayer() override;

    void paint(QPainter& painter) override;
    void sync() override;

    // What the layer shows now.
    QList<CommentPin*> pins() const;
    CommentComposer* composer() const;
    CommentThread* card() const;

private:
    Point screen(Point board) const;
    void placeCard(QWidget* card, Point pin);
    void watchStates();

    IdMap<QPointer<CommentPin>> m_pins;
    QPointer<CommentComposer> m_composer;
    std::optional<Point> m_composerPoint;
    QPointer<CommentThread> m_card;
    std::unique_ptr<QObject> m_stateWatch; // the watched nodes' signals, dropped with it
};

} // namespace wexly
