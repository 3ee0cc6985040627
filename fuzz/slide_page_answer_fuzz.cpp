// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text as what a slide's page answered: the measure keeps its bounds and finite
// numbers, and an element edit's answer is read whole or not at all.
#include "domain/slides/SlideMeasure.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <cmath>
#include <cstdlib>

namespace slide_page_answer_fuzz {

using namespace wexly;

namespace {

bool finite(const Rect& r)
{
    return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    if (size > 1000000)
        return 0;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<SlideMeasure> measure = decodeSlideMeasure(text)) {
        if (!std::isfinite(measure->bottom) || !std::isfinite(measure->right) ||
            measure->blocks.size() > maxSlideBlocks)
            abort();
        for (const SlideBlock& block : measure->blocks)
            if (!finite(block.rect))
                abort();
        for (const SlideTextBlock& t : measure->texts)
            if (!finite(t.rect) || !std::isfinite(t.size))
                abort();
    }
    if (const std::optional<SlideEditResult> result = decodeSlideEditResult(text)) {
        // Read back from its own JSON it is the same answer.
        QString path;
        for (int i : result->path)
            path += (path.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(i);
        const QByteArray again = QByteArray("{\"html\":") +
                                 QJsonDocument(QJsonArray{result->html}).toJson(QJsonDocument::Compact).mid(1).chopped(1) +
                                 ",\"path\":[" + path.toUtf8() + "]}";
        if (decodeSlideEditResult(again) != result)
            abort();
    }
    return 0;
}

} // namespace slide_page_answer_fuzz
