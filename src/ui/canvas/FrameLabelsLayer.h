// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The title tabs of frames, with their deck and mode controls.

#include "domain/core/IdHash.h"
#include "models/board/CanvasViewport.h"
#include "ui/canvas/BoardContentSeen.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/FrameLabelView.h"
#include "ui/canvas/FramePlaces.h"
#include "ui/canvas/FrameStateWatch.h"

#include <QtCore/QList>
#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtGui/QRegion>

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
    const QList<FrameLabelView*>& tabs() const { return m_shown; }
    FrameLabelView* tab(const QUuid& id) const;
    // Drafts of frames being renamed whose tab is away (off screen); committed when the
    // renaming ends, or taken up again when the tab comes back.
    const IdMap<QString>& keptDrafts() const { return m_keptDrafts; }

    // The fade of a titled top-level frame's tab towards the zoomed-out group titles.
    static double fade(double scale);

    // Between two rests of a zoom the tabs are stretched as last drawn, as the pictures of the
    // nodes and edges are, so that thousands of titles are not drawn again on every step; at
    // rest, and once anything a tab shows changes, they are drawn anew; many tabs that a step
    // stretched too far are shown stretched in its frame and drawn anew in a later turn. How
    // often the kept picture was drawn:
    int pictureDraws() const { return m_pictureDraws; }
    // At rest over many tabs, they come from a picture of the canvas kept while nothing they
    // show changes: a pan by whole points shifts it and draws only the tabs meeting what came
    // into view. How often it was drawn whole:
    int restDraws() const { return m_restDraws; }
    // From this many tabs shown the tabs at rest are kept in a picture; fewer are drawn as they are.
    static constexpr qsizetype restPictureTabs = 200;

private:
    void schedule();
    // Draws the zoom's kept picture anew at the viewport in a later turn, once.
    void redrawLater();
    void paintTabs(QPainter& painter, const std::optional<QRectF>& area, const FrameLabelView::Look& look,
                   qint64 version) const;
    // The same for the tabs that may reach into `area`.
    void paintTabs(QPainter& painter, const QRegion& area, const FrameLabelView::Look& look, qint64 version) const;
    // As far as a tab's drawing may reach: glyphs a little past the box of its texts.
    static QRectF reach(const FrameLabelView& view);
    // The tabs at rest from the kept picture of the canvas, brought up to the viewport.
    void paintAtRest(QPainter& painter, const FrameLabelView::Look& look, qint64 version, double ratio, QSize pixels);
    // Whether the kept picture, stretched to the viewport, shows what the tabs would.
    bool keptFits(const CanvasViewport& viewport, const FrameLabelView::Look& look, qint64 version, QSize pixels) const;
    // The frames, their states or their nodes changed: places and what tabs read from nodes go.
    void forgetPlaces();
    void editingChanged(const QUuid& id);

    FrameStateWatch m_watch;
    FrameStateWatch m_editWatch;
    BoardContentSeen m_content;
    FramePlaces m_places;
    IdMap<std::shared_ptr<FrameLabelView>> m_tabs;
    // Plain tabs that left the view, kept with their measured and shaped titles for when they
    // come back: a zoom out over thousands of frames made and shaped each of them again.
    IdMap<std::shared_ptr<FrameLabelView>> m_away;
    // The tabs shown, in drawing order.
    QList<FrameLabelView*> m_shown;
    // Those of them that were not still when last placed or renamed: a tab only stops being
    // still there, so a zoom's frame asks these, not thousands.
    QList<FrameLabelView*> m_restless;
    IdMap<QString> m_keptDrafts;
    // What a frame's tab reads from its state and node, by its position in the places and kept
    // while they are: a pan or a zoom over thousands of frames hashes no id.
    struct Known {
        bool read = false;
        bool repeat = false;   // a later place of a frame listed twice: the first one has the tab
        NodeState* state = nullptr;
        bool labelled = false; // a frame with a title tab
        bool fades = false;    // a titled top-level frame, not a group: it fades out when zoomed out
        bool nested = false, slide = false;
        Rect display; // the display frame: drags and previews reach the watch, which forgets this
        quint32 round = 0;     // the last sync that showed its tab
        // The frame's tab as m_tabs holds it, while it does.
        FrameLabelView* tab = nullptr;
        FrameLabelView::Slides slides;
        quint64 slidesRead = 0; // the slide cache's serial they were read at
    };
    QList<Known> m_known;
    qsizetype m_read = 0; // how many of them were read
    bool m_readOwed = false;
    // The places were made anew for the board (not for a frame that moved): read them ahead.
    bool m_readAhead = true;
    // Reads what the frame at a position of the places shows, once per places.
    void read(qsizetype position);
    void readLater();
    quint64 m_knownBuild = 0; // the places' reading it was filled from
    quint64 m_watchedKinds = 0; // the model's kind index the watched frames came from
    // The places whose Known holds a tab, to let go of those that leave m_tabs.
    QList<qsizetype> m_holding;
    // The first place of each frame read, to tell a frame listed twice.
    IdMap<qsizetype> m_firstPlaces;
    quint32 m_round = 0;
    // The title font as last resolved: tabs that keep this one compare it without reading it.
    QFont m_font;

    struct SlideCache {
        QUuid board;
        qint64 version = 0;
        qsizetype count = 0;
        quint64 serial = 0;
        IdMap<int> numbers;
        IdMap<int> counts;
        quint64 index = 0; // the model's slide index it agrees with
    };
    std::optional<SlideCache> m_slides;
    quint64 m_slideSerial = 0;
    const SlideCache& slideCache();

    // A tab drawn into a kept picture and how far its drawing reached there. Its address is
    // compared, never followed: the tab may be gone, and another made where it was.
    struct Drawn {
        const FrameLabelView* view = nullptr;
        QUuid id;
        QRectF reach;
        int across = 0, down = 0; // FrameLabelView::textSides
    };
    struct Kept {
        QImage image;
        CanvasViewport viewport;
        FrameLabelView::Look look;
        qint64 version = 0;
        quint64 generation = 0;
        QList<Drawn> tabs; // in drawing order

        // Drawn of these tabs, in this look, into a picture of this size.
        bool drawnFor(quint64 generation, const FrameLabelView::Look& look, qint64 version, QSize pixels,
                      double ratio) const
        {
            return this->generation == generation && this->version == version && this->look == look &&
                   image.size() == pixels && image.devicePixelRatio() == ratio;
        }
    };
    // Every tab drawn into a picture of the canvas at the viewport.
    Kept wholePicture(const FrameLabelView::Look& look, qint64 version, double ratio, QSize pixels) const;
    std::optional<Kept> m_kept;
    std::optional<Kept> m_rest; // the tabs at rest, drawn at its viewport
    // Many tabs that come into view with nothing kept to stretch (zoom to fit from close up)
    // are drawn into their picture a share of a turn at a time, shown once it is whole: drawn
    // in the frame, they held the key's turn. A view that moves on before (a wheel's next
    // notch) draws them in its frame. `next` is the first of the shown tabs not yet drawn.
    struct Filling {
        Kept kept;
        qsizetype next = 0;
    };
    std::optional<Filling> m_filling;
    bool m_fillOwed = false;
    void fillLater(const FrameLabelView::Look& look, qint64 version, double ratio, QSize pixels);
    void fillSlice();
    // A fill under way draws the tabs shown now, in this look, into a picture of this size.
    bool fillsNow(const FrameLabelView::Look& look, qint64 version, double ratio, QSize pixels) const;
    // The tabs shown now, as a picture lists them.
    QList<Drawn> shownTabs() const;
    int m_restDraws = 0;
    // Moves whenever something other than the viewport reaches the tabs.
    quint64 m_generation = 0;
    // The board's version when something last reached the tabs: later edits of other nodes
    // keep their picture.
    qint64 m_tabsVersion = 0;
    int m_pictureDraws = 0;
    bool m_redrawOwed = false;
};

} // namespace wexly
