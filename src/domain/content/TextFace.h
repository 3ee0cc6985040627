// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Faces and runs of rich text. A face is partial: an unset field takes its value from
// the face it is laid over (table base face, cell style face, run face).

#include "domain/content/BoardFont.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <optional>

namespace wexly {

struct TextFace {
    std::optional<double> size; // 6 to 400 when read from JSON
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strike;
    std::optional<QString> color;     // a colour name or "#RRGGBB"
    std::optional<QString> highlight; // same forms as color
    std::optional<BoardFont> font;

    TextFace() = default;
    // Never fails; anything but an object gives the empty face. Other keys are ignored.
    explicit TextFace(const JSONValue* json);
    explicit TextFace(const std::optional<JSONValue>& json) : TextFace(json ? &*json : nullptr) {}

    bool isEmpty() const { return *this == TextFace(); }
    // Each field from `top` when it sets it, else from this face.
    TextFace overlaid(const TextFace& top) const;
    // A copy with the fields named by their JSON keys unset.
    TextFace unsetting(const QSet<QString>& keys) const;
    // Only the fields that are set; a mark set to off is written as false.
    JSONObject json() const;

    // The accepted form of a colour text (a name, or "#RRGGBB" in upper case), or nothing.
    static std::optional<QString> validColor(const QString& text);
    // The colour names in menu order.
    static const QStringList& colorNames();

    // The font of the face laid over a base size and weight.
    QFont nsFont(double baseSize, QFont::Weight baseWeight) const;

    friend bool operator==(const TextFace&, const TextFace&) = default;
};

size_t qHash(const TextFace& face, size_t seed = 0) noexcept;

// A piece of rich text with its face; stored as one object holding "text" and the face keys.
struct TextRun {
    QString text;
    TextFace face;

    // A run only from an object whose "text" is a string.
    static std::optional<TextRun> fromJSON(const JSONValue& json);
    JSONObject json() const;

    // Drops empty runs and joins neighbours with equal faces.
    static QList<TextRun> normalized(const QList<TextRun>& runs);

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

size_t qHash(const TextRun& run, size_t seed = 0) noexcept;

} // namespace wexly
