// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text as a slide fragment: sanitising only removes, and the document frames what is
// left; arbitrary numbers as an element path always give a JSON array of them.
#include "domain/slides/SlideWebDocument.h"

#include <QtCore/QString>

#include <cstdlib>
#include <cstring>

namespace slide_web_document_fuzz {

using namespace wexly;

int testOneInput(const uint8_t* data, size_t size)
{
    if (size > 200000)
        return 0;
    const QString fragment = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString clean = SlideWebDocument::sanitize(fragment);
    if (clean.size() > fragment.size())
        abort();
    const QString page = SlideWebDocument::html(fragment, SlideWebDocument::designSize(Size{960, 540}), DeckStyle{});
    if (!page.endsWith(clean + QStringLiteral("</div></body></html>")))
        abort();

    SlideWebDocument::ElementPath path;
    for (size_t i = 0; i + 8 <= size && path.size() < 16; i += 8) {
        qint64 index = 0;
        std::memcpy(&index, data + i, sizeof index);
        path.append(index);
    }
    const QString json = SlideWebDocument::json(path);
    if (!json.startsWith(u'[') || !json.endsWith(u']') || json.count(u',') != std::max<qsizetype>(0, path.size() - 1))
        abort();
    double value = 0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        const QString number = SlideWebDocument::number(value);
        if (number.isEmpty() || number.contains(u'n') || number.contains(u'i'))
            abort(); // never nan or inf in a script
    }
    return 0;
}

} // namespace slide_web_document_fuzz
