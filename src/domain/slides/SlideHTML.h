// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small HTML dialect of slides, and its forgiving parser. Fragments come from agents
// and people: parsing never fails, runs in linear time and bounds the depth of the tree.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly {

// An element or a run of text of a slide fragment.
struct SlideHTMLNode {
    QString tag;                   // lower case; "#text" for text
    QStringList classes;           // as written, unknown ones included
    QHash<QString, QString> attrs; // every attribute but "class", values decoded
    QList<SlideHTMLNode> children;
    QString text; // text nodes only: decoded, whitespace as written

    bool isText() const { return tag == u"#text"; }
    // The text of the node and everything under it, joined without separators.
    QString plainText() const;
    bool has(QStringView className) const { return classes.contains(className); }

    friend bool operator==(const SlideHTMLNode& a, const SlideHTMLNode& b);
};

namespace SlideHTML {

struct Parsed {
    SlideHTMLNode root; // always a "section"
    QStringList warnings;
    friend bool operator==(const Parsed&, const Parsed&) = default;
};

// Elements nested deeper than this get no children: their content goes to the innermost
// element that is still open. Slides written for the dialect nest a handful of levels.
inline constexpr int maxDepth = 100;

Parsed parse(const QString& html);
QString decodeEntities(const QString& text);
QString collapse(const QString& text);
// Whether the first code point of the character is a wide (CJK or full-width) one.
bool isWide(QStringView character);
// Whether the first code point of the character has the Unicode White_Space property.
bool isWhitespace(QStringView character);

const QSet<QString>& blockTags();
const QSet<QString>& inlineTags();
const QSet<QString>& knownClasses();

} // namespace SlideHTML

} // namespace wexly
