// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The light Markdown of agent replies: a flat list of blocks cut line by line, and the inline
// styling of one block's text as styled runs. Raw HTML and images stay literal text; nothing
// here is handed to a rich-text parser.
namespace wexly::ReplyMarkdown {

struct Block {
    enum class Kind { heading, bullet, numbered, code, paragraph };
    Kind kind = Kind::paragraph;
    int level = 0;     // of a heading, 1 to 6
    QString text;      // of a heading, a code block or a paragraph
    QStringList items; // of a list, at least one

    static Block heading(int level, QString text) { return {Kind::heading, level, std::move(text), {}}; }
    static Block bullet(QStringList items) { return {Kind::bullet, 0, {}, std::move(items)}; }
    static Block numbered(QStringList items) { return {Kind::numbered, 0, {}, std::move(items)}; }
    static Block code(QString text) { return {Kind::code, 0, std::move(text), {}}; }
    static Block paragraph(QString text) { return {Kind::paragraph, 0, std::move(text), {}}; }

    friend bool operator==(const Block&, const Block&) = default;
};

QList<Block> blocks(const QString& text);

// Where parsing can go on from: the start of a line before which nothing was pending (no open
// paragraph, list or fence), and the number of blocks before it, which no text after it changes.
struct Resume {
    qsizetype offset = 0;
    qsizetype blocks = 0;
    friend bool operator==(const Resume&, const Resume&) = default;
};
// The blocks, and in `resume` the last such place.
QList<Block> blocks(QStringView text, Resume& resume);
// The blocks of `text` where the text before `from.offset` is what was parsed to get `before`
// (a text that grew at its end): only from there on is it parsed again.
QList<Block> blocksAfter(const QList<Block>& before, const Resume& from, const QString& text, Resume& resume);
// The same in place: `blocks` keeps its first `from.blocks` and takes the rest from the text.
void parseOn(QList<Block>& blocks, const Resume& from, QStringView text, Resume& resume);

// A piece of text with one style throughout.
struct Run {
    QString text;
    bool emphasis = false;
    bool strong = false;
    bool strikethrough = false;
    bool code = false;
    std::optional<QString> link; // the destination, as written (escapes and entities decoded)

    friend bool operator==(const Run&, const Run&) = default;
};

// The inline syntax of one block's text: code spans, emphasis and strong emphasis, strikethrough
// with one or two tildes, inline links and autolinks, backslash escapes and entities. White
// space and line breaks stay as written (a backslash before a line break is dropped). Time is
// linear in the text. Neighbouring runs of one style are joined.
QList<Run> inlineRuns(const QString& text);

} // namespace wexly::ReplyMarkdown

Q_DECLARE_TYPEINFO(wexly::ReplyMarkdown::Block, Q_RELOCATABLE_TYPE);
