// SPDX-License-Identifier: GPL-3.0-or-later
// The inline runs of agents' replies beside cmark-gfm's tree (with strikethrough): the inline
// examples CommonMark publishes (its npm package, pinned and installed by scripts/setup into
// third_party/commonmark-examples) and a seeded corpus of markup soup. Our runs keep white space and
// leave raw HTML and images as text; examples that rest on those, or on block syntax, are left
// out, and the rest must agree but for the differences listed here.
#include "domain/session/ReplyMarkdown.h"

#include "support/BuildPaths.h"
#include "support/PeerProcess.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QXmlStreamReader>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace reply_markdown_peer_tests {

using namespace wexly;
using namespace wexly::ReplyMarkdown;
using namespace wexly::test;

namespace {

const QString examplesPath =
    // The package keeps its examples in one text file.
    build::testData("/../third_party/commonmark-examples/node_modules/commonmark-spec/spec.txt");

struct Example {
    int number = 0;
    QString section;
    QString markdown;
};

// The examples of CommonMark's text, numbered from 1, with the section each stands in; tabs are
// written there as arrows.
QList<Example> commonMarkExamples(const QString& text)
{
    const QString fence(32, u'`');
    QList<Example> examples;
    QString section;
    enum { prose, markdown, html } state = prose;
    for (const QString& line : text.split(u'\n')) {
        if (state == prose) {
            if (line == fence + QStringLiteral(" example")) {
                examples.append({int(examples.size()) + 1, section, {}});
                state = markdown;
            } else if (line.startsWith(u'#')) {
                qsizetype hashes = 0;
                while (hashes < line.size() && hashes < 6 && line[hashes] == u'#')
                    ++hashes;
                section = line.mid(hashes).trimmed();
            }
        } else if (state == markdown) {
            if (line == u".")
                state = html;
            else
                examples.last().markdown += QString(line).replace(u'→', u'\t') + u'\n';
        } else if (line == fence) {
            state = prose;
        }
    }
    return examples;
}

// Runs written compactly, as the unit tests write them: styles "e", "s", "x" (struck), "c",
// "l=" and the destination, then the text.
QString mark(bool emphasis, bool strong, bool struck, bool code, const std::optional<QString>& link, const QString& text)
{
    QString m;
    if (emphasis)
        m += u'e';
    if (strong)
        m += u's';
    if (struck)
        m += u'x';
    if (code)
        m += u'c';
    if (link)
        m += QStringLiteral("l=") + *link;
    return m.isEmpty() ? text : m + u':' + text;
}

QStringList marks(const QList<Run>& runs)
{
    QStringList out;
    for (const Run& r : runs)
        out.append(mark(r.emphasis, r.strong, r.strikethrough, r.code, r.link, r.text));
    return out;
}

// One paragraph of cmark-gfm's tree as runs, neighbours of one style joined; none when it holds
// what our runs leave as text (raw HTML, images).
struct PeerParagraphs {
    QList<std::optional<QStringList>> paragraphs;
    bool onlyParagraphs = true;
};

PeerParagraphs peerParagraphs(const QByteArray& xml)
{
    PeerParagraphs result;
    QXmlStreamReader reader(xml);
    int emphasis = 0;
    int strong = 0;
    int struck = 0;
    QStringList links;
    QList<Run> runs;
    bool literal = false;
    int depth = 0;
    const auto add = [&](const QString& text, bool code) {
        if (text.isEmpty())
            return;
        Run run{text, emphasis > 0, strong > 0, struck > 0, code,
                links.isEmpty() ? std::nullopt : std::optional<QString>(links.last())};
        if (!runs.isEmpty() && runs.last().emphasis == run.emphasis && runs.last().strong == run.strong
            && runs.last().strikethrough == run.strikethrough && runs.last().code == run.code && runs.last().link == run.link)
            runs.last().text += text;
        else
            runs.append(run);
    };
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView name = reader.name();
        if (reader.isStartElement()) {
            ++depth;
            if (depth == 2 && name != u"paragraph")
                result.onlyParagraphs = false;
            if (name == u"paragraph") {
                runs.clear();
                literal = false;
            } else if (name == u"text" || name == u"code") {
                add(reader.readElementText(), name == u"code");
                --depth;
            } else if (name == u"emph") {
                ++emphasis;
            } else if (name == u"strong") {
                ++strong;
            } else if (name == u"strikethrough") {
                ++struck;
            } else if (name == u"link") {
                links.append(reader.attributes().value(QStringLiteral("destination")).toString());
            } else if (name == u"softbreak" || name == u"linebreak") {
                add(QStringLiteral("\n"), false);
            } else if (name == u"html_inline" || name == u"image") {
                literal = true;
            }
        } else if (reader.isEndElement()) {
            --depth;
            if (name == u"emph")
                --emphasis;
            else if (name == u"strong")
                --strong;
            else if (name == u"strikethrough")
                --struck;
            else if (name == u"link")
                links.removeLast();
            else if (name == u"paragraph")
                result.paragraphs.append(literal ? std::nullopt : std::optional<QStringList>(marks(runs)));
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return result;
}

PeerParagraphs cmark(const QString& markdown)
{
    const PeerOutput out =
        runPeer(QStringLiteral("cmark-gfm"), {QStringLiteral("-e"), QStringLiteral("strikethrough"), QStringLiteral("-t"),
                                              QStringLiteral("xml")},
                markdown.toUtf8());
    EXPECT_TRUE(out.ok) << out.failure.toStdString();
    return peerParagraphs(out.out);
}

// Our runs of the one paragraph a text makes, as the reply view gets it; none for other blocks.
std::optional<QStringList> ours(const QString& markdown)
{
    const QList<Block> found = blocks(markdown);
    if (found.size() != 1 || found.first().kind != Block::Kind::paragraph)
        return std::nullopt;
    return marks(inlineRuns(found.first().text));
}

// Where the two readings part, and why.
struct Difference {
    int example;
    const char* reason;
};

const Difference exampleDifferences[] = {
    {28, "the reference reader takes eight decimal digits; the current rules allow seven"},
    // A paragraph's lines are trimmed before their inline reading, so the spaces at the end of a
    // line inside a code span are gone.
    {335, "trimmed lines"},
    {336, "trimmed lines"},
    {337, "trimmed lines"},
    {640, "trimmed lines"},
};

// Lines of the seeded corpus read otherwise, and why.
const char* const soupDifferences[] = {
    // Once a run of two backticks found no closer, the reference reader misses the later code
    // span of one backtick after the first.
    "語``<`&#42;`__<http://a.b/c>`、`!\\[",
};

const char* const inlineSections[] = {"Backslash escapes", "Entity and numeric character references", "Code spans",
                                      "Emphasis and strong emphasis", "Links", "Autolinks", "Raw HTML",
                                      "Hard line breaks", "Soft line breaks", "Textual content"};

} // namespace

TEST(ReplyMarkdownPeer, TheCommonMarkInlineExamplesReadAsCmarkReadsThem)
{
    QFile file(examplesPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "CommonMark's examples are not installed at " << examplesPath.toStdString()
                                                << ": run scripts/setup";
    const QList<Example> examples = commonMarkExamples(QString::fromUtf8(file.readAll()));
    // The pinned version has 652 examples; fewer means a broken install or reading.
    ASSERT_EQ(examples.size(), 652);
    QSet<QString> sections;
    for (const char* name : inlineSections)
        sections.insert(QString::fromUtf8(name));
    QSet<int> expected;
    for (const Difference& d : exampleDifferences)
        if (d.example > 0)
            expected.insert(d.example);

    int compared = 0;
    QSet<int> differing;
    for (const Example& example : examples) {
        // Reference definitions are block syntax: a reply's text has none.
        if (!sections.contains(example.section) || example.markdown.contains(QStringLiteral("]:")))
            continue;
        const std::optional<QStringList> mine = ours(example.markdown);
        if (!mine)
            continue;
        const PeerParagraphs peer = cmark(example.markdown);
        if (!peer.onlyParagraphs || peer.paragraphs.size() != 1 || !peer.paragraphs.first())
            continue;
        ++compared;
        if (*mine == *peer.paragraphs.first())
            continue;
        differing.insert(example.number);
        if (!expected.contains(example.number))
            ADD_FAILURE() << "example " << example.number << " (" << example.section.toStdString() << "): "
                          << example.markdown.toStdString() << "\n  cmark: "
                          << peer.paragraphs.first()->join(u'|').toStdString() << "\n  ours:  "
                          << mine->join(u'|').toStdString();
    }
    EXPECT_GE(compared, 240);
    for (const int number : expected)
        EXPECT_TRUE(differing.contains(number)) << "example " << number << " now agrees: take it off the list";
}

TEST(ReplyMarkdownPeer, SeededMarkupSoupReadsAsCmarkReadsIt)
{
    // Lines of delimiters, brackets, code marks, escapes and entities between words, each its
    // own paragraph of one document; every line begins with a letter, so that none is a block.
    const QStringList tokens{QStringLiteral("*"),  QStringLiteral("**"), QStringLiteral("_"),      QStringLiteral("__"),
                             QStringLiteral("~"),  QStringLiteral("~~"), QStringLiteral("`"),      QStringLiteral("``"),
                             QStringLiteral("["),  QStringLiteral("]"),  QStringLiteral("]("),     QStringLiteral("("),
                             QStringLiteral(")"),  QStringLiteral("<"),  QStringLiteral(">"),      QStringLiteral("a"),
                             QStringLiteral("b"),  QStringLiteral("日本"), QStringLiteral(" "),    QStringLiteral(" "),
                             QStringLiteral("\\"), QStringLiteral("\\*"), QStringLiteral("&amp;"), QStringLiteral("!"),
                             QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("."),      QStringLiteral("、"),
                             QStringLiteral("<http://a.b/c>"), QStringLiteral("<m@x.y>"), QStringLiteral("(u)"),
                             QStringLiteral("&ouml;"), QStringLiteral("&#42;"), QStringLiteral("](<u v>)")};
    std::mt19937 random(20261220);
    QStringList lines;
    for (int i = 0; i < 100000; ++i) {
        QString line = i % 2 ? QStringLiteral("w") : QStringLiteral("語");
        const int count = 2 + int(random() % 14);
        for (int t = 0; t < count; ++t)
            line += tokens[qsizetype(random() % tokens.size())];
        lines.append(line);
    }
    const PeerParagraphs peer = cmark(lines.join(QStringLiteral("\n\n")));
    ASSERT_TRUE(peer.onlyParagraphs);
    ASSERT_EQ(peer.paragraphs.size(), lines.size());
    QSet<QString> expected;
    for (const char* line : soupDifferences)
        expected.insert(QString::fromUtf8(line));
    int compared = 0;
    int unexpected = 0;
    QSet<QString> differing;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!peer.paragraphs[i])
            continue;
        ++compared;
        const QStringList mine = marks(inlineRuns(lines[i].trimmed()));
        if (mine == *peer.paragraphs[i])
            continue;
        differing.insert(lines[i].trimmed());
        if (!expected.contains(lines[i].trimmed()) && ++unexpected <= 20)
            ADD_FAILURE() << lines[i].toStdString() << "\n  cmark: " << peer.paragraphs[i]->join(u'|').toStdString()
                          << "\n  ours:  " << mine.join(u'|').toStdString();
    }
    EXPECT_EQ(unexpected, 0);
    EXPECT_EQ(differing, expected);
    EXPECT_GE(compared, 50000);
}

} // namespace reply_markdown_peer_tests
