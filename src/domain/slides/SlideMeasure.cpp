// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideMeasure.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>
#include <limits>

namespace wexly {

namespace {

// Reads the JSON answers of a slide's page into plain structs. The small readers here settle what
// a malformed value becomes: a fallback number, an empty rectangle or no path. Both decoders
// demand an object at the root and differ after that: decodeSlideMeasure drops a bad entry and
// keeps the rest, while decodeSlideEditResult gives nothing as soon as one member is wrong.
double finiteOr(const QJsonValue& value, double fallback)
{
    const double number = value.toDouble();
    return value.isDouble() && std::isfinite(number) ? number : fallback;
}

// Exactly four finite numbers; anything else is the empty rectangle at the origin.
Rect rectOf(const QJsonValue& value)
{
    // toArray() gives an empty array for any other kind of value, so the size check turns those
    // away too.
    const QJsonArray list = value.toArray();
    if (list.size() != 4)
        return {};
    for (const QJsonValue& item : list)
        if (!item.isDouble() || !std::isfinite(item.toDouble()))
            return {};
    return Rect{list[0].toDouble(), list[1].toDouble(), list[2].toDouble(), list[3].toDouble()};
}

// Whole numbers within int only; a path with anything else is no path.
std::optional<QList<int>> pathOf(const QJsonValue& value)
{
    // A missing value is no array and gives nothing, but an empty array is a valid, empty path.
    // Callers rely on that difference.
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray list = value.toArray();
    QList<int> path;
    path.reserve(list.size());
    for (const QJsonValue& item : list) {
        const double number = item.toDouble();
        if (!item.isDouble() || !std::isfinite(number) || number != std::floor(number) ||
            std::abs(number) > double(std::numeric_limits<int>::max()))
            return std::nullopt;
        path.append(int(number));
    }
    return path;
}

} // namespace

std::optional<SlideMeasure> decodeSlideMeasure(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Text that fails to parse gives a null document, which is no object either, so this one test
    // covers both cases.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    SlideMeasure measure;
    measure.bottom = finiteOr(object.value(u"bottom"), 0);
    measure.right = finiteOr(object.value(u"right"), 0);
    const QJsonObject slotsObject = object.value(u"slots").toObject();
    // A slot with a malformed rectangle is kept under its name with the empty rectangle, not
    // dropped.
    for (auto it = slotsObject.begin(); it != slotsObject.end(); ++it)
        measure.slotRects.insert(it.key(), rectOf(it.value()));
    for (const QJsonValue& item : object.value(u"texts").toArray()) {
        const QJsonObject t = item.toObject();
        const std::optional<QList<int>> path = pathOf(t.value(u"path"));
        // Only the path and the text are required. A bad rectangle, size or weight falls back to a
        // default and the entry stays.
        if (!path || !t.value(u"text").isString())
            continue;
        SlideTextBlock text;
        text.rect = rectOf(t.value(u"rect"));
        text.text = t.value(u"text").toString();
        text.path = *path;
        text.size = finiteOr(t.value(u"size"), 20);
        text.bold = t.value(u"bold").toBool(false);
        // Without a string here the struct's own default, "left", stands.
        if (t.value(u"align").isString())
            text.align = t.value(u"align").toString();
        measure.texts.append(std::move(text));
    }
    for (const QJsonValue& item : object.value(u"blocks").toArray()) {
        // The limit counts accepted blocks, so entries skipped for a bad path do not use it up.
        if (measure.blocks.size() >= maxSlideBlocks)
            break;
        const QJsonObject b = item.toObject();
        const std::optional<QList<int>> path = pathOf(b.value(u"path"));
        if (!path)
            continue;
        measure.blocks.append(SlideBlock{*path, rectOf(b.value(u"rect")), b.value(u"axis").toString(QStringLiteral("y")),
                                         b.value(u"free").toBool(false)});
    }
    return measure;
}

std::optional<SlideEditResult> decodeSlideEditResult(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue html = object.value(u"html");
    const std::optional<QList<int>> path = pathOf(object.value(u"path"));
    // An empty path passes, since it reports that the element is gone; only a missing or malformed
    // one is refused.
    if (!html.isString() || !path)
        return std::nullopt;
    return SlideEditResult{html.toString(), *path};
}

} // namespace wexly
