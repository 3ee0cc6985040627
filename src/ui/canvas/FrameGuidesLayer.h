// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lane and step guides and band headers of frames laid out by a mode.

#include "domain/board/Board.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/FrameStateWatch.h"

#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct BoardNode;

class FrameGuidesLayer final : public CanvasLayer {
public:
    explicit FrameGuidesLayer(const CanvasContext& context);
    ~FrameGuidesLayer() override;

    void paint(QPainter& painter) override;

    // The band frames drawn now, as copies placed at their display frames.
    QList<BoardNode> shownFrames();

    // Sizes of the drawing at a viewport scale, in screen points.
    static double swimlaneFontSize(double scale);
    static double timelineFontSize(double scale);
    // The tick's half length in board units.
    static double tickHalfLength(double scale);
    // Labels are cut to this many characters before they are laid out.
    static constexpr qsizetype labelLimit = 500;

private:
    const Board::Index& index();

    FrameStateWatch m_watch;
    struct IndexCache {
        QUuid board;
        qint64 version = 0;
        qsizetype count = 0;
        Board::Index index;
    };
    std::optional<IndexCache> m_index;
};

} // namespace wexly
