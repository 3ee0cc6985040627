// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The render_board tool: the board area an agent names, drawn by the caller's render
// function the way the person sees it, answered as a text block and a PNG image block.
// Main thread.

#include "domain/json/JSONValue.h"
#include "services/tools/RenderFunction.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace wexly {

struct Board;

namespace BoardRenderTool {

// The area the arguments name: the nodes of `ids` (frames with all they hold), else x, y,
// w and h; nothing when they name none.
std::optional<Rect> bounds(const JSONValue& input, const Board& board);
// Runs one call; `done` gets the content blocks, once.
void content(const JSONValue& input, const Board& board, const RenderFunction& render,
             const std::function<void(QList<JSONValue>)>& done);

// ---- content blocks, shared with the slide pictures
JSONValue textBlock(const QString& text);
JSONValue imageBlock(const QByteArray& png);
// PNG bytes without text chunks; nothing when encoding fails.
std::optional<QByteArray> png(const QImage& image);
// A number cut towards zero and written in full, however large.
QString truncatedText(double value);

} // namespace BoardRenderTool
} // namespace wexly
