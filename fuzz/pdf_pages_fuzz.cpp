// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a PDF whose pages a deck takes: a page is taken or not, within bounds; a
// taken page has a finite size, and the document joined from it reads back through the same
// reader, each page at the size it was placed at.
#include "ui/slides/PDFPages.h"

#include <cmath>
#include <cstdlib>

namespace pdf_pages_fuzz {

using namespace wexly;

int testOneInput(const uint8_t* data, size_t size)
{
    if (size > 1000000)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const int number : {1, 2, 3}) {
        const std::optional<PDFPages::Page> page = PDFPages::take(bytes, number);
        if (!page)
            continue;
        const QSizeF shown = page->size();
        if (!std::isfinite(shown.width()) || !std::isfinite(shown.height()) || shown.width() <= 0 || shown.height() <= 0)
            abort();
        const QSizeF wide(1920, 1080);
        const QSizeF tall(210, 297);
        const std::optional<QByteArray> joined = PDFPages::join(
            {PDFPages::Placed{*page, wide, PDFPages::Fit::stretch}, PDFPages::Placed{*page, tall, PDFPages::Fit::centre}});
        if (!joined)
            abort();
        const std::optional<PDFPages::Page> first = PDFPages::take(*joined, 1);
        const std::optional<PDFPages::Page> second = PDFPages::take(*joined, 2);
        if (!first || first->size() != wide || !second || second->size() != tall || PDFPages::take(*joined, 3))
            abort();
    }
    return 0;
}

} // namespace pdf_pages_fuzz
