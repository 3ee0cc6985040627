// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The title tabs of frames, with their deck and mode controls.

#include "domain/core/IdHash.h"
#include "models/board/CanvasViewport.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/FrameLabelView.h"
#include "ui/canvas/FramePlaces.h"
#include "ui/canvas/FrameStateWatch.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtGui/QImage>

#include <memory>
#include <optional>

namespace wexly {

class FrameLabelsLayer final : public CanvasLayer {
public:
    explicit FrameLabelsLayer(const CanvasContext& context);
    ~FrameLabelsLayer() override;

    void paint(QPainter& painter) override;

    // Brings the tabs up to date now; changes arrive batched once per event-loop turn, and
    // viewport moves at once so that the controls keep in step with the painted parts.
    void sync() override;

    // The tabs shown, in drawing order.
    QList<FrameLabelView*> tabs() const;
    FrameLabelView* tab(const QUuid& id) const;
    // Drafts of frames being renamed whose tab is away (off screen); committed when the
    // renaming ends, or taken up again when the tab comes back.
    const IdMap<QString>& keptDrafts() const { return m_keptDrafts; }

    // The fade of a titled top-level frame's tab towards the zoomed-out group titles.
    static double fade(double scale);

    // Between two rests of a zoom the tabs are stretched as last drawn, as the pictures of the
    // nodes and edges are, so that thousands of titles are not drawn again on every step; at
    // rest, and once anything a tab shows changes, they are drawn anew. How often the kept
    // picture was drawn:
    int pictureDraws() const { return m_pictureDraws; }

private:
    void schedule();
    void paintTabs(QPainter& painter, const std::optional<QRectF>& area, const FrameLabelView::Look& look,
                   qint64 version) const;
    // Whether the kept picture, stretched to the viewport, shows what the tabs would.
    bool keptFits(const CanvasViewport& viewport, const FrameLabelView::Look& look, qint64 version, QSize pixels) const;
    // The frames, their states or their nodes changed: places and what tabs read from nodes go.
    void forgetPlaces();
    void editingChanged(const QUuid& id);
    FrameLabelView::Slides slides(const QUuid& id);

    FrameStateWatch m_watch;
    FrameStateWatch m_editWatch;
    FramePlaces m_places;
    IdMap<std::shared_ptr<FrameLabelView>> m_tabs;
    QList<QUuid> m_order;
    // The tabs of m_order, for painting without a lookup each.
    QList<FrameLabelView*> m_shown;
    IdMap<QString> m_keptDrafts;
    // What a frame's tab reads from its state and node, kept while the places are: a pan or a
    // zoom over thousands of frames looks each up once.
    struct Known {
        NodeState* state = nullptr;
        bool labelled = false; // a frame with a title tab
        bool fades = false;    // a titled top-level frame, not a group: it fades out when zoomed out
        bool nested = false, slide = false;
        Rect display; // the display frame: drags and previews reach the watch, which forgets this
        quint32 round = 0;     // the last sync that met it
    };
    IdMap<Known> m_known;
    quint32 m_round = 0;

    struct SlideCache {
        QUuid board;
        qint64 version = 0;
        qsizetype count = 0;
        IdMap<int> numbers;
        IdMap<int> counts;
    };
    std::optional<SlideCache> m_slides;

    struct Kept {
        QImage image;
        CanvasViewport viewport;
        FrameLabelView::Look look;
        qint64 version = 0;
        quint64 generation = 0;
    };
    std::optional<Kept> m_kept;
    // Moves whenever something other than the viewport reaches the tabs.
    quint64 m_generation = 0;
    int m_pictureDraws = 0;
};

} // namespace wexly
