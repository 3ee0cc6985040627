// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fonts, weights, line heights, colours and alignment of board text read from node props,
// and text measured to fit node frames. Sizes are in points (board units at zoom 1), measured
// by the installed TextMeasurer. Safe on any thread: the two measured-text caches are
// process-wide, each behind its own lock, held only for lookups and inserts.

#include "domain/board/NodeKind.h"
#include "domain/board/TextSettings.h"
#include "domain/content/BoardFont.h"
#include "domain/content/ThemeColor.h"
#include "domain/core/Geometry.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/qnamespace.h>
#include <QtGui/QFont>

#include <optional>

namespace wexly {

struct BoardNode;
struct NodeStyle;

namespace BoardText {

// ---- size steps

struct SizeStep {
    QString key;
    QString label; // a localisation key
};
// "small", "body", "heading", "display", "huge" in menu order.
const QList<SizeStep>& sizes();
// Point sizes of node and table text (12, 15, 24, 48, 96).
const QList<double>& nodeLadder();
// Point sizes of the "size" of a preset part's text (12, 15, 22, 32).
const QList<double>& presetLadder();
// The ladder entry of a step key; "huge" takes the last entry of a four-entry ladder, and
// any other key the second entry.
double step(QStringView key, const QList<double>& ladder);
bool isHeadingSize(QStringView key);

// ---- node fonts

enum class Material { text, note, shape, table };
std::optional<Material> material(NodeKind kind);

// The "fontSize" prop (a number or a numeric string) clamped to 6...400, or nothing.
std::optional<double> explicitFontSize(const JSONObject& props);
QString defaultSizeKey(Material material);
QString sizeKey(const JSONObject& props, Material material);
double pointSize(const QString& sizeKey, Material material);
double pointSize(const JSONObject& props, Material material);
QFont::Weight weight(const JSONObject& props, Material material);
struct Metrics {
    double pointSize = 15;
    QFont::Weight weight = QFont::Normal;
    friend bool operator==(const Metrics&, const Metrics&) = default;
};
Metrics metrics(const JSONObject& props, Material material);
BoardFont family(const JSONObject& props);
// The font text is measured with.
QFont nsFont(const JSONObject& props, Material material);
// The font text is drawn with.
QFont font(const JSONObject& props, Material material);
// The system font of a size key's node size: semibold for heading sizes.
QFont nsFont(const QString& sizeKey);

// ---- line heights (cached, whole points)

double lineHeight(double pointSize, QFont::Weight weight, BoardFont family);
double naturalLineHeight(const QFont& font);

// ---- styled text (the node's "style" object over its base font)

struct Styled {
    QFont font;
    double lineHeight = 0;  // the font's natural line height
    double lineSpacing = 0; // added between two lines, never negative
    double kern = 0;        // added after each character
};
// Nothing unless "style" is an object that sets a text font field, a line height or a
// letter spacing.
std::optional<Styled> styled(const JSONObject& props, Material material);
std::optional<Styled> styled(const QFont& base, const NodeStyle& style);
// The font to draw styled text with: the styled font with its letter spacing.
QFont attributes(const Styled& styled);

// ---- alignment and colour

struct Alignment {
    Qt::Alignment text;  // of the lines
    Qt::Alignment frame; // of the text block in its frame
    friend bool operator==(const Alignment&, const Alignment&) = default;
};
Alignment alignment(const JSONObject& props, TextAlign defaultAlign);
// A colour name or "#RRGGBB" to the colour text is drawn in; anything else is the primary
// text colour.
ThemeColor color(const std::optional<QString>& name);
// "#" and a hexadecimal number, or "red", "orange", "purple"; nothing for other texts.
std::optional<ThemeColor> nsColor(const std::optional<QString>& name);
// Only the "size" and "color" props.
JSONObject style(const JSONObject& props);

// ---- measuring (cached, whole points)

double measuredWidth(const QString& text, double pointSize, QFont::Weight weight, BoardFont family);
double measuredHeight(const QString& text, double pointSize, QFont::Weight weight, double width, BoardFont family);
double measuredWidth(const QString& text, const Styled& styled);
double measuredHeight(const QString& text, const Styled& styled, double width);
// The height a text node's text needs at a frame width.
double fittedHeight(const QString& text, const JSONObject& props, double width);
// The frame of a text node that sizes itself to its text.
Size autoSize(const QString& text, const JSONObject& props);
// The block that lists file paths, one per line.
Size pathBlockSize(const QString& text);
// List text (the "list" prop names a style): item heights at the width less their indent.
double listHeight(const QString& text, const JSONObject& props, double width);
Size listAutoSize(const QString& text, const JSONObject& props);

// ---- preset-part text (style: the props from style(props))

double pointSize(const QString& role, const JSONObject& style);
QFont::Weight weight(const QString& role, const JSONObject& style);
double lineHeight(const QString& role, const JSONObject& style);
QFont nsFont(const QString& role, const JSONObject& style);
QFont font(const QString& role, const JSONObject& style);
ThemeColor color(const QString& role, const JSONObject& style);
// The font of the in-place text editor.
QFont editorFont(const BoardNode& node);
struct DrawingStyle {
    QFont font;
    ThemeColor color;
    double lineHeight = 0;
};
DrawingStyle style(const BoardNode& node);

// ---- size controls

// 6, 8, 9 ... 320, 400.
const QList<double>& fontSizeSteps();
double steppedFontSize(double size, bool up);
QString fontSizeLabel(double size);

// ---- caches

// The text keys of cached values.
QString weightKey(QFont::Weight weight);
QString fontName(const QFont& font);
// Empties both caches.
void clearCaches();
qsizetype measureCacheCount();
std::optional<double> cachedMeasure(const QString& key);
std::optional<double> cachedLineHeight(const QString& key);

} // namespace BoardText

} // namespace wexly
