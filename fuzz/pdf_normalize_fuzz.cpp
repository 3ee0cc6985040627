// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as an imported PDF through the rewrite to a classic cross-reference table:
// no crash, no exception out, and what comes back is a document whose page tree is walkable
// and that the rewrite takes again.
#include "services/images/PDFNormalize.h"
#include "services/images/PDFPageTree.h"

#include <cstdlib>

namespace pdf_normalize_fuzz {

using namespace wexly;

int testOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QByteArray> plain = PDFNormalize::rewritten(bytes);
    if (!plain)
        return 0;
    if (!plain->startsWith("%PDF-") || !PDFPageTree::walkable(*plain))
        abort();
    if (!PDFNormalize::rewritten(*plain))
        abort();
    return 0;
}

} // namespace pdf_normalize_fuzz
