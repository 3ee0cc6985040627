// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The "style" object of a node's props, read leniently and written in one canonical form.

#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

class QFont;

namespace wexly {

struct BoardNode;

struct NodeStyle {
    // A colour of styles, colour scales and edges: an RGBA value or a theme colour token.
    struct StyleColor {
        struct RGBA {
            // No member initialisers: the type is nested, and they would keep it from being
            // default-constructible inside the variant below.
            double red;
            double green;
            double blue;
            double alpha;
            friend bool operator==(const RGBA&, const RGBA&) = default;
        };
        struct Token {
            QString name; // always one of tokens(), lower case
            friend bool operator==(const Token&, const Token&) = default;
        };

        std::variant<RGBA, Token> value;

        static StyleColor rgba(double red, double green, double blue, double alpha = 1)
        {
            return {RGBA{red, green, blue, alpha}};
        }
        // Nothing unless the name is one of tokens().
        static std::optional<StyleColor> token(const QString& name);

        // Reads colour text (#RGB, #RRGGBB, #RRGGBBAA, rgb()/rgba(), var(--token), white,
        // black, transparent); nothing when the text is no colour.
        static std::optional<StyleColor> fromText(QStringView text);
        // The canonical colour text.
        QString css() const;

        const RGBA* asRGBA() const { return std::get_if<RGBA>(&value); }
        const Token* asToken() const { return std::get_if<Token>(&value); }

        // The eleven theme colour names, in palette order.
        static const QStringList& tokens();

        friend bool operator==(const StyleColor&, const StyleColor&) = default;
    };

    // A fill.
    struct Paint {
        struct Stop {
            StyleColor color;
            double at = 0; // 0 = start, 1 = end; neither clamped nor sorted
            friend bool operator==(const Stop&, const Stop&) = default;
        };
        struct Color {
            StyleColor color;
            friend bool operator==(const Color&, const Color&) = default;
        };
        struct Linear {
            double angle = 180; // degrees as in CSS: 180 runs top to bottom
            QList<Stop> stops;  // at least two
            friend bool operator==(const Linear&, const Linear&) = default;
        };
        // Explicitly transparent, unlike an absent fill.
        struct None {
            friend bool operator==(const None&, const None&) = default;
        };

        std::variant<Color, Linear, None> value;

        static std::optional<Paint> fromJSON(const JSONValue& json);
        JSONValue json() const;

        friend bool operator==(const Paint&, const Paint&) = default;
    };

    struct Stroke {
        enum class Dash { solid, dashed, dotted };

        StyleColor color;
        double width = 1; // 0 to 64
        Dash dash = Dash::solid;

        friend bool operator==(const Stroke&, const Stroke&) = default;
    };

    struct Radius {
        double topLeft = 0;
        double topRight = 0;
        double bottomRight = 0;
        double bottomLeft = 0;

        Radius() = default;
        explicit Radius(double all) : topLeft(all), topRight(all), bottomRight(all), bottomLeft(all) {}
        Radius(double topLeft, double topRight, double bottomRight, double bottomLeft)
            : topLeft(topLeft), topRight(topRight), bottomRight(bottomRight), bottomLeft(bottomLeft)
        {
        }
        bool isUniform() const { return topLeft == topRight && topRight == bottomRight && bottomRight == bottomLeft; }

        friend bool operator==(const Radius&, const Radius&) = default;
    };

    struct Shadow {
        double x = 0;
        double y = 0;
        double blur = 0; // at least 0
        double spread = 0;
        StyleColor color;

        friend bool operator==(const Shadow&, const Shadow&) = default;
    };

    enum class ImageFit { cover, contain };

    std::optional<Paint> fill;
    std::optional<Stroke> stroke;
    std::optional<Radius> radius;
    QList<Shadow> shadows;
    bool shadowNone = false; // no shadow at all, not even a node kind's built-in one
    std::optional<double> opacity;
    std::optional<QString> font; // a BoardFont name or an installed family
    std::optional<double> size;
    std::optional<qint64> weight;
    std::optional<StyleColor> color;
    std::optional<double> lineHeight; // a multiple of the font size
    std::optional<double> letterSpacing;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<ImageFit> fit;

    NodeStyle() = default;
    // Never fails: anything but an object (or nothing) gives the empty style.
    explicit NodeStyle(const JSONValue* json);
    explicit NodeStyle(const std::optional<JSONValue>& json) : NodeStyle(json ? &*json : nullptr) {}
    // Only the fields that shape text (font, size, weight, italic, line height, letter
    // spacing), read as the full reading reads them: measuring needs no paint.
    static NodeStyle textFields(const JSONValue* json);

    // An object of exactly the fields that are set.
    JSONValue json() const;
    bool isEmpty() const { return *this == NodeStyle(); }
    bool hasTextFont() const { return font || size || weight || italic; }
    // The style's text font fields laid over a base font; never fails.
    QFont nsFont(const QFont& base) const;

    friend bool operator==(const NodeStyle&, const NodeStyle&) = default;
};

// The node's "style" prop read as a style, afresh on every call; the empty style without one.
NodeStyle nodeStyle(const BoardNode& node);

size_t qHash(const NodeStyle::StyleColor& color, size_t seed = 0) noexcept;
size_t qHash(const NodeStyle& style, size_t seed = 0) noexcept;

QString toString(NodeStyle::Stroke::Dash dash);
bool fromString(QStringView text, NodeStyle::Stroke::Dash& out);
QString toString(NodeStyle::ImageFit fit);
bool fromString(QStringView text, NodeStyle::ImageFit& out);

} // namespace wexly
