// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArrayView>

namespace wexly::PDFPageTree {

// Whether the PDF engine may be given these bytes: it never returns from a page tree that
// leads back into itself, so any file where one page tree node is among its own descendants
// is refused. Every version of every object counts (plain ones and those packed in object
// streams), so an update or a damaged table cannot hide a loop. Packed objects that would
// unpack to more than a fixed budget are refused too; packed objects that cannot be unpacked
// (an encrypted file) are not looked at.
bool walkable(QByteArrayView bytes);

} // namespace wexly::PDFPageTree
