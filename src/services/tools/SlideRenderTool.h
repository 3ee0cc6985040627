// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The render_slide tool: one slide, or up to six of a deck, each as a caption and, when one
// can be made, a PNG picture: HTML slides through the slide web renderer with their slot
// parts on top, slides of parts through the board render function, picture slides from the
// picture cache. Main thread.

#include "services/tools/BoardRenderTool.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <optional>

namespace wexly {

class SlideWebRenderer;

namespace SlideRenderTool {

// An outline with a name where a board part sits in an HTML slide's slot.
struct Placeholder {
    QString label;
    Rect rect; // design coordinates, origin top left
};

// A picture drawn into a slot.
struct SlotPicture {
    QImage image;
    Rect rect;
};

// `projectRoot` empty: no picture file can be found. `render` or `web` empty: slides that
// need them get their captions only.
void content(const JSONValue& input, const Board& board, const QString& projectRoot, const RenderFunction& render,
             SlideWebRenderer* web, const std::function<void(QList<JSONValue>)>& done);

// An HTML slide's picture: the slide's own picture fitted, the renderer's image over it,
// slot pictures, then the placeholders' dashed outlines and names.
std::optional<QByteArray> png(const QImage& rendered, Size size, const QList<Placeholder>& placeholders,
                              const std::optional<QImage>& page, const QList<SlotPicture>& images);
// A picture letterboxed on white.
std::optional<QByteArray> pagePNG(const QImage& image, Size size);

} // namespace SlideRenderTool
} // namespace wexly
