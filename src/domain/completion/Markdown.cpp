// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/completion/Markdown.h"

#include "domain/session/ReplyMarkdown.h"

#include <QtCore/QRegularExpression>

namespace wexly::Markdown {

namespace {

// Flattens Markdown into one text with style spans beside it. For Markdown input, attributed
// removes images, splits the rest into blocks with ReplyMarkdown and sends the text of all but
// code blocks through appendRuns. Spans refer to offsets in the growing output, so each start is
// taken from the text's size before its piece is appended.
void appendRuns(Styled& out, const QString& text)
{
    for (const ReplyMarkdown::Run& run : ReplyMarkdown::inlineRuns(text)) {
        const qsizetype start = out.text.size();
        out.text += run.text;
        // Without this an empty run could leave a span of length zero.
        if (run.text.isEmpty())
            continue;
        // Emphasis and strong both become bold, and a run with none of the three gets no span.
        if (run.code)
            out.spans.append({start, run.text.size(), Span::Style::code});
        else if (run.emphasis || run.strong)
            out.spans.append({start, run.text.size(), Span::Style::bold});
    }
}

} // namespace

Styled attributed(const CompletionDocumentation& documentation)
{
    if (documentation.kind == CompletionDocumentation::Kind::plain)
        return {documentation.text, {}};
    const QString stripped = strippingImages(documentation.text);
    Styled out;
    bool first = true;
    // Every block starts on a line of its own, with no blank line between blocks.
    const auto startBlock = [&] {
        // The break goes before each block but the first, so the text does not end with an added
        // one. List items count as blocks: items "a" and "b" give two lines without bullets or
        // numbers.
        if (!first)
            out.text += u'\n';
        first = false;
    };
    for (const ReplyMarkdown::Block& block : ReplyMarkdown::blocks(stripped)) {
        switch (block.kind) {
        case ReplyMarkdown::Block::Kind::bullet:
        case ReplyMarkdown::Block::Kind::numbered:
            for (const QString& item : block.items) {
                startBlock();
                appendRuns(out, item);
            }
            break;
        case ReplyMarkdown::Block::Kind::code:
            startBlock();
            // The span must be recorded before the append, because its start is the current size
            // of the text; the other way round it would begin after the code.
            out.spans.append({out.text.size(), block.text.size(), Span::Style::codeBlock});
            out.text += block.text;
            break;
        case ReplyMarkdown::Block::Kind::heading:
        case ReplyMarkdown::Block::Kind::paragraph:
            startBlock();
            appendRuns(out, block.text);
            break;
        }
    }
    return out;
}

QString strippingImages(const QString& markdown)
{
    static const QRegularExpression image(QStringLiteral(R"(!\[[^\]]*\]\([^)]*\))"));
    static const QRegularExpression imageTag(QStringLiteral("<img[^>]*>"));
    QString text = markdown;
    text.remove(image);
    text.remove(imageTag);
    // Entities are decoded after the tags are removed, so an image tag written with "&lt;" stays
    // as visible text. "&amp;" comes last so that nothing is decoded twice: "&amp;lt;" ends as
    // "&lt;", not as "<".
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// Puts a backslash before each backslash, asterisk, underscore, backtick and hash sign and copies
// the rest: "a_b" becomes "a\_b".
QString escaping(const QString& plain)
{
    QString out;
    out.reserve(plain.size() + plain.size() / 8);
    for (const QChar c : plain) {
        if (c == u'\\' || c == u'*' || c == u'_' || c == u'`' || c == u'#')
            out += u'\\';
        out += c;
    }
    return out;
}

} // namespace wexly::Markdown
