// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the cursor stands for completion (a tag name, an attribute, a CSS property or value,
// a selector, or plain text), from the text and fixed character rules alone, with the range
// of what is typed so far.
#include "domain/completion/CompletionRange.h"

#include <QtCore/QString>

#include <optional>

namespace wexly {

struct CompletionPlace {
    enum class Kind { attributeValue, cssValue, markupText, tagName, closingTagName, attributeName, cssProperty, cssSelector, word };
    // Which character rules a language takes: markup for HTML, JSX and TSX, CSS for style
    // sheets, none for the rest.
    enum class Rules { markup, css, none };

    Kind kind = Kind::word;
    // attributeValue: the attribute as typed and the tag, lower-cased.
    QString attribute;
    std::optional<QString> tag;
    // cssValue: the property, lower-cased and trimmed.
    QString property;
    // Ends at the cursor.
    CompletionRange typed;
    QString text;

    qsizetype anchor() const { return typed.location; }
    bool allowsEmmet() const { return kind == Kind::markupText || kind == Kind::cssProperty; }
    bool allowsDocumentWords() const { return kind == Kind::markupText || kind == Kind::word; }

    static CompletionPlace at(qsizetype location, QStringView text, Rules rules);
    // The word ending at the location: letters, marks, numbers, "_", "$" and "-"; a surrogate
    // pair ends it.
    static CompletionRange wordRange(qsizetype location, QStringView text);

    friend bool operator==(const CompletionPlace&, const CompletionPlace&) = default;
};

namespace CompletionSyntax {

// The attribute value being typed at the end of a tag's inside: `name = "value` with either
// quote and no quote after the opening one (what the pattern
// ([A-Za-z_:@][-A-Za-z0-9_:.]*)\s*=\s*["']([^"']*)$ finds, without the "@" unless allowed),
// found from the end so that long insides stay linear.
struct AttributeValue {
    QString attribute;
    QString value;
};
std::optional<AttributeValue> attributeValue(QStringView inside, bool allowAt);

// The selector token before the end: the longest run without white space, ",", "{" or "}".
QStringView selectorToken(QStringView before);
// The declaration before the end of a block's text: after the last ";" or "{".
QStringView declaration(QStringView before);

} // namespace CompletionSyntax

} // namespace wexly
