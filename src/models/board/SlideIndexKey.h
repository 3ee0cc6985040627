// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QUuid>

namespace wexly {

// A cache built for one key holds while board, version and node count stay.
struct SlideIndexKey {
    QUuid board;
    qint64 version = 0;
    qint64 count = 0;
    friend bool operator==(const SlideIndexKey&, const SlideIndexKey&) = default;
};

} // namespace wexly
