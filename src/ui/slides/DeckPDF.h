// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A deck written as a PDF: one page per slide in the deck's order, each the size of its slide
// rounded outwards to whole points. Text stays text where the slide allows it: a shown PDF
// page, the web engine's PDF of a slide's HTML, or the canvas's own painters for a slide of
// board nodes. Any other slide (HTML with nodes over it, a picture, a page that cannot be
// read) is photographed from the live canvas as it shows it.

#include "domain/board/BoardNode.h"
#include "domain/core/Geometry.h"
#include "domain/slides/DeckStyle.h"
#include "services/tools/RenderFunction.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>

namespace wexly {

class BoardModel;
class ProjectModel;

namespace DeckPDF {

// Draws a slide's rectangle as the canvas shows it, at pixels per point, without a margin.
using Capture = std::function<void(const Rect& frame, double pixelsPerPoint, RenderReply reply)>;
// The pages written, or why there are none: nothing is left behind then.
using Done = std::function<void(Expected<int, QString>)>;

// The document's bytes, or why there are none.
using Bytes = std::function<void(Expected<QByteArray, QString>)>;

// Any slides of the board, in this order, in one deck style. `progress` hears the share of
// slides drawn after each page. `done` runs once, on the main thread, at once or later.
void slidesPDF(BoardModel& board, const QList<BoardNode>& slides, const DeckStyle& style, double pixelsPerPoint,
               Capture capture, std::function<void(double)> progress, Bytes done);
// The same saved at `path`.
void writeSlides(BoardModel& board, const QList<BoardNode>& slides, const DeckStyle& style, const QString& path,
                 double pixelsPerPoint, Capture capture, std::function<void(double)> progress, Done done);
// The deck's slides in its style.
void write(BoardModel& board, const QUuid& deck, const QString& path, double pixelsPerPoint, Capture capture,
           std::function<void(double)> progress, Done done);

// Makes the project model write slides of its shown board through its installed capture.
void install(ProjectModel& model);

} // namespace DeckPDF

} // namespace wexly
