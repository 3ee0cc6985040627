// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Stored forms of geometry: a point is [x, y]; a rectangle is [[x, y], [width, height]].

#include "domain/core/Geometry.h"

namespace wexly {

class JSONDecoder;
class JSONEncoder;
class JSONValue;

bool decode(JSONDecoder& d, const JSONValue& json, Point& out);
bool decode(JSONDecoder& d, const JSONValue& json, Size& out);
bool decode(JSONDecoder& d, const JSONValue& json, Rect& out);
JSONValue encode(const JSONEncoder& e, const Point& point);
JSONValue encode(const JSONEncoder& e, const Size& size);
JSONValue encode(const JSONEncoder& e, const Rect& rect);

} // namespace wexly
