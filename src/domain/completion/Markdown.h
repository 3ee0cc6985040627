// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Completion documentation as styled text for the documentation pane: one size, no markers;
// emphasis, inline code and code blocks are the only styles. Images are removed, raw HTML
// stays text, links show their text only.
#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

struct CompletionDocumentation {
    enum class Kind { plain, markdown };
    Kind kind = Kind::plain;
    QString text;
    static CompletionDocumentation plain(QString text) { return {Kind::plain, std::move(text)}; }
    static CompletionDocumentation markdown(QString text) { return {Kind::markdown, std::move(text)}; }
    friend bool operator==(const CompletionDocumentation&, const CompletionDocumentation&) = default;
};

namespace Markdown {

// A styled stretch of the output, in UTF-16 units. Inline code wins over bold; a code block
// takes the code font and the code colour.
struct Span {
    enum class Style { bold, code, codeBlock };
    qsizetype start = 0;
    qsizetype length = 0;
    Style style = Style::bold;
    friend bool operator==(const Span&, const Span&) = default;
};

struct Styled {
    QString text;
    QList<Span> spans;
    friend bool operator==(const Styled&, const Styled&) = default;
};

Styled attributed(const CompletionDocumentation& documentation);
QString strippingImages(const QString& markdown);
QString escaping(const QString& plain);

} // namespace Markdown

} // namespace wexly
