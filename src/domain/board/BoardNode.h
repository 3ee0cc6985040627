// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/FrameLayout.h"
#include "domain/board/NodeKind.h"
#include "domain/board/ShapeStyle.h"
#include "domain/board/TextSettings.h"
#include "domain/core/Author.h"
#include "domain/core/Date.h"
#include "domain/core/Geometry.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class JSONDecoder;
class JSONEncoder;

// One element of a board. Its content lives in `props`; the accessors below read the
// well-known keys leniently and never fail.
struct BoardNode {
    QUuid id;
    NodeKind kind = NodeKind::note;
    Rect frame;                  // board coordinates, also for nested nodes
    std::optional<QUuid> parent; // the containing frame
    JSONObject props;
    Author author;
    std::optional<Author> editedBy;
    bool pinned = false;
    Date createdAt;
    Date updatedAt;

    // ---- typed props
    // The string under the key; nothing when missing or not a string.
    std::optional<QString> stringProp(QStringView key) const;
    // A number, or a string that spells one; nothing otherwise.
    std::optional<double> numberProp(QStringView key) const;
    // The Boolean under the key; nothing when missing or not a Boolean.
    std::optional<bool> boolProp(QStringView key) const;

    QString text() const;  // "text", else empty
    QString title() const; // "title", else empty
    QString path() const;  // "path", else empty
    QString color() const; // "color", else "yellow"
    bool isGroup() const;  // "role" is exactly "group"
    FrameLayout layout() const;
    double layoutPadding() const; // 0...120, 20 by default
    double layoutGap() const;     // 0...200, 16 by default
    LayoutAlign layoutAlign() const;
    ShapeStyle shapeStyle() const;
    // Shapes only: the "icon" prop trimmed, lower-cased, without a "lucide:" prefix.
    std::optional<QString> iconName() const;
    // The "|"-separated names under the key, trimmed, empty ones dropped.
    QStringList names(QStringView key) const;

    // ---- preset parts and text sizing
    std::optional<QString> role() const;
    std::optional<QString> preset() const;
    // Whether preset() has a value, read without copying it out (asked of every frame).
    bool hasPreset() const;
    bool isPresetPart() const;
    bool showsLabel() const;
    TextSizing textSizing() const;
    bool isFixedWidthText() const;
    bool isBoxText() const;
    TextAlign textAlign() const;
    std::optional<TextEmphasis> emphasis() const;
    FrameSizing frameSizing() const;
    // The project-relative paths the node refers to, in order.
    QStringList referencedPaths() const;

    // ---- databases
    // The "database_id" prop when it is a string holding a UUID.
    std::optional<QUuid> databaseID() const;

    friend bool operator==(const BoardNode&, const BoardNode&) = default;
};

size_t qHash(const BoardNode& node, size_t seed = 0) noexcept;

bool decode(JSONDecoder& d, const JSONValue& json, BoardNode& out);
JSONValue encode(const JSONEncoder& e, const BoardNode& node);

} // namespace wexly

// Every member is a Qt container, a plain value, or an optional or variant of those: nothing
// points into the node itself, so node lists grow by reallocating in place instead of
// constructing every node anew.
Q_DECLARE_TYPEINFO(wexly::BoardNode, Q_RELOCATABLE_TYPE);
