// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/GeometryCoding.h"

#include "domain/json/JSONCoding.h"

namespace wexly {

namespace {

// Exactly two numbers; longer or shorter pairs are refused rather than guessed at.
bool decodePair(JSONDecoder& d, const JSONValue& json, double& first, double& second)
{
    if (!json.isArray())
        return d.typeMismatch("配列");
    const JSONArray& array = json.array();
    if (array.size() != 2)
        return d.dataCorrupted(QStringLiteral("2 つの数値の配列が必要です"));
    // The index is pushed as the path step while the element is decoded, and popped before the
    // result is looked at, so a failure leaves the path as balanced as a success.
    d.push(QStringLiteral("0"));
    const bool ok = decode(d, array[0], first);
    d.pop();
    if (!ok)
        return false;
    d.push(QStringLiteral("1"));
    const bool ok2 = decode(d, array[1], second);
    d.pop();
    return ok2;
}

} // namespace

// The numbers go straight into `out`: for [3, "a"] x is already 3 when y is refused, so a caller
// must not use the point after a false return.
bool decode(JSONDecoder& d, const JSONValue& json, Point& out) { return decodePair(d, json, out.x, out.y); }
bool decode(JSONDecoder& d, const JSONValue& json, Size& out) { return decodePair(d, json, out.width, out.height); }

bool decode(JSONDecoder& d, const JSONValue& json, Rect& out)
{
    if (!json.isArray())
        return d.typeMismatch("配列");
    const JSONArray& array = json.array();
    if (array.size() != 2)
        return d.dataCorrupted(QStringLiteral("矩形は [[x, y], [幅, 高さ]] で指定してください"));
    // Filled apart from `out`, so a rectangle whose size fails to decode does not leave the caller
    // with a new origin and an old size.
    Rect rect;
    d.push(QStringLiteral("0"));
    // The origin and the size are themselves pairs, so a flat [x, y, width, height] is refused
    // above by its length of 4.
    const bool ok = decode(d, array[0], rect.origin);
    d.pop();
    if (!ok)
        return false;
    d.push(QStringLiteral("1"));
    const bool ok2 = decode(d, array[1], rect.size);
    d.pop();
    if (ok2)
        out = rect;
    return ok2;
}

JSONValue encode(const JSONEncoder&, const Point& point) { return JSONValue(JSONArray{point.x, point.y}); }
JSONValue encode(const JSONEncoder&, const Size& size) { return JSONValue(JSONArray{size.width, size.height}); }

JSONValue encode(const JSONEncoder& e, const Rect& rect)
{
    // Origin 10, 20 with size 300 by 200 gives [[10, 20], [300, 200]], the nesting that decode
    // expects.
    return JSONValue(JSONArray{encode(e, rect.origin), encode(e, rect.size)});
}

} // namespace wexly
