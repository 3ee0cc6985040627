// SPDX-License-Identifier: GPL-3.0-or-later
// Agents' replies as Markdown: blocks and inline runs of any text. The runs never hold more
// text than the input; without entities, escapes and line breaks their text is the input
// with some markup characters left out, in order.

#include "domain/session/ReplyMarkdown.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace reply_markdown_fuzz {

using namespace wexly;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const ReplyMarkdown::Block& block : ReplyMarkdown::blocks(text)) {
        check(block.kind != ReplyMarkdown::Block::Kind::paragraph || !block.text.isEmpty());
        check((block.kind != ReplyMarkdown::Block::Kind::bullet && block.kind != ReplyMarkdown::Block::Kind::numbered)
              || !block.items.isEmpty());
    }
    QString joined;
    for (const ReplyMarkdown::Run& run : ReplyMarkdown::inlineRuns(text)) {
        check(!run.text.isEmpty());
        joined += run.text;
    }
    check(joined.size() <= text.size());
    if (!text.contains(u'&') && !text.contains(u'\\') && !text.contains(u'\n')) {
        qsizetype at = 0;
        for (const QChar c : joined) {
            while (at < text.size() && text[at] != c)
                ++at;
            check(at < text.size());
            ++at;
        }
    }
    return 0;
}

} // namespace reply_markdown_fuzz
