// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArrayView>
#include <QtGui/QPainterPath>

namespace wexly {

// SVG path data to a vector path. Never fails: a malformed tail ends the parse and the
// part read so far is returned.
namespace SVGPath {
QPainterPath parse(QByteArrayView utf8);
QPainterPath parse(const QString& data);
} // namespace SVGPath

} // namespace wexly
