// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas overlay of comment threads: outlines of the elements the current thread refers
// to, one pin per visible thread near the visible area, the pin and composer of a comment
// being written, and the open thread's card beside its pin.

#include "domain/comments/BoardComment.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace wexly {

class CommentCard;
class CommentComposer;
class CommentPin;
class CommentPinPlane;
class CommentThread;

class CommentsLayer final : public CanvasLayer {
public:
    explicit CommentsLayer(const CanvasContext& context);
    ~CommentsLayer() override;

    void paint(QPainter& painter) override;
    void sync() override;

    // Whether the canvas holds the keys for a pin the view took away, to give them back to it.
    static bool keepsKeysFor(const QWidget* canvas);

    // What the layer shows now.
    QList<CommentPin*> pins() const;
    CommentComposer* composer() const;
    CommentThread* card() const;

private:
    Point screen(Point board) const;
    void placeCard(CommentCard* card, Point pin);
    void watchStates();

    // Puts a widget of the layer over the others, under the layers above this one.
    void stack(QWidget* widget) const;
    void placePins();
    // The keys of a pin the view takes away wait on the canvas, not on the next control in the
    // window's chain, and go back to the pin once it is placed again.
    void keepKeysOf(CommentPin* pin);
    void giveKeysBack();
    void gatherPiles(const QList<CommentPin*>& order, const std::vector<qsizetype>& places);

    // A shown thread's place on the board, worked out again only when the board or the nodes'
    // states change; a pan or a zoom places pins from these alone.
    struct Place {
        qsizetype index = 0; // in the board's comments
        Point at;
        bool dimmed = false;
        bool repeated = false; // another thread has the same id
    };
    std::vector<Place> m_places;
    bool m_placesStale = true;
    // The threads the pins were last given, to tell an edit from a stored viewport.
    QList<BoardComment> m_threads;
    qint64 m_version = -1;
    bool m_looksStale = false;
    // The places near the visible area at the last sync, at that scale and fraction of a pixel,
    // and which of them can be seen (a pin under later ones gets no view): the same as long as
    // those hold, so a pan only moves the pins.
    std::vector<qsizetype> m_near;
    std::vector<bool> m_seen;
    double m_nearScale = 0;
    Point m_nearFraction;
    bool m_coverStale = true;

    IdMap<QPointer<CommentPin>> m_pins;
    // The pins shown, in board order, and each one's place.
    std::vector<QPointer<CommentPin>> m_shown;
    std::vector<qsizetype> m_shownPlaces;
    // Piles of overlapping pins held and drawn as one each, with where each lies from its first pin.
    struct Pile {
        QPointer<CommentPinPlane> plane;
        QPointer<CommentPin> first;
        qsizetype place = 0; // the first pin's in m_places
        QPoint offset;
    };
    std::vector<Pile> m_piles;
    bool m_pilesStale = true;
    // The thread whose pin had the keys as it was taken away, and whether it was ringed; dropped
    // once the person moves the keys from the canvas (m_keysWatch sees them go).
    struct KeysAway {
        QUuid thread;
        bool ringed = false;
    };
    std::optional<KeysAway> m_keysAway;
    std::unique_ptr<QObject> m_keysWatch;
    QPointer<CommentComposer> m_composer;
    std::optional<Point> m_composerPoint;
    QPointer<CommentThread> m_card;
    QPointer<QWidget> m_ceiling;
    std::unique_ptr<QObject> m_stateWatch; // the watched nodes' signals, dropped with it
};

} // namespace wexly
