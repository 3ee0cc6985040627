// SPDX-License-Identifier: GPL-3.0-or-later
// Our captures against web-tree-sitter's over the same packages' .wasm grammars and the same
// joined query files: spans and names alike, predicates included.
#include "languages/Highlighter.h"

#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>

namespace HighlightPeerTests {

using wexly::CodeLanguage;
using wexly::HighlightCapture;
using wexly::Highlighter;
using wexly::HighlightGroups;
using wexly::TreeSitterLanguages;
using L = wexly::TreeSitterLanguage;

// Compares the highlighter's captures with those of web-tree-sitter, which runs in a node process
// on the same fixture and query files. A PeerCase says what to run, peerCaptures() turns the
// process output into lines of start, end and name, and the tests write our captures in the same
// form and compare the joined text. The first test covers whole documents at depth 0. The second
// takes the ranges of the layers injected into HTML and lets the peer parse just those. Both need
// node, and the query files beside the test program.
struct PeerCase {
    L language;
    const char* wasm;
    const char* fixture;
    // The bytes of an injection, "start:end,..."; empty for the whole document.
    QString ranges = {};
};

// Serves twice in the peer's arguments: as the folder of the node packages and as the start of the
// path to the grammar.
QString modules()
{
    return wexly::build::testData("/../third_party/tree-sitter/node_modules");
}

// What the highlighter reports of a capture name: a theme knows it, and it is no capture of the
// query's own conventions.
bool reported(const QString& name)
{
    // The peer reports every capture, so its list is cut down to the names our side would give.
    // For example "_name" goes for its first letter and "spell" because no group knows it.
    return !name.startsWith(u'_') && !name.startsWith(u"injection.") && !name.startsWith(u"local.")
           && HighlightGroups::forCapture(name).has_value();
}

// Answers the peer's captures in the order it printed them. On failure the list is empty and
// *error is set, so callers must pass a real pointer and look at the error first.
QStringList peerCaptures(const PeerCase& row, QString* error)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        *error = QStringLiteral("node is not installed (scripts/setup installs it)");
        return {};
    }
    QStringList arguments{wexly::build::testData("/languages/peer/highlight_peer.cjs"), modules(),
                          modules() + u'/' + QString::fromUtf8(row.wasm),
                          wexly::build::testData("/languages/peer/fixtures/") + QString::fromUtf8(row.fixture)};
    if (!row.ranges.isEmpty())
        arguments << QStringLiteral("--ranges") << row.ranges;
    const QString queries = QCoreApplication::applicationDirPath() + QStringLiteral("/Queries/");
    // The files are passed in the order of queryFiles, the one our own query is built from.
    // Another order could change which pattern comes first and so the order of the captures.
    for (const wexly::QueryFile& file : CodeLanguage::of(row.language).queryFiles)
        arguments.append(queries + TreeSitterLanguages::rawValue(file.language) + u'/' + file.file + QStringLiteral(".scm"));
    QProcess process;
    process.start(node, arguments);
    // waitForFinished() also answers false when the process could not start. The limit is 60
    // seconds, and the exit code is read only after the process has ended.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = QStringLiteral("the peer failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    QStringList lines;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // A line such as "0 6 keyword" has three parts. The empty piece after the last newline has
        // one and is dropped here.
        if (parts.size() == 3 && reported(QString::fromUtf8(parts[2])))
            lines.append(QString::fromUtf8(line));
    }
    return lines;
}

TEST(HighlightPeer, CapturesMatchWebTreeSitterOnTheFixtures)
{
    const std::vector<PeerCase> cases = {
        {L::python, "tree-sitter-python/tree-sitter-python.wasm", "sample.py"},
        {L::tsx, "tree-sitter-typescript/tree-sitter-tsx.wasm", "sample.tsx"},
        {L::cpp, "tree-sitter-cpp/tree-sitter-cpp.wasm", "sample.cc"},
        {L::rust, "tree-sitter-rust/tree-sitter-rust.wasm", "sample.rs"},
        {L::php, "tree-sitter-php/tree-sitter-php.wasm", "sample.php"},
        {L::html, "tree-sitter-html/tree-sitter-html.wasm", "sample.html"},
    };
    for (const PeerCase& row : cases) {
        QString error;
        const QStringList expected = peerCaptures(row, &error);
        ASSERT_TRUE(error.isEmpty()) << row.fixture << ": " << error.toStdString();
        // Two empty lists would compare equal, so a peer that finds nothing must not pass.
        ASSERT_FALSE(expected.isEmpty()) << row.fixture;
        QFile fixture(wexly::build::testData("/languages/peer/fixtures/") + QString::fromUtf8(row.fixture));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        wexly::HighlightLimits limits;
        // The peer keeps every match in progress.
        limits.matchLimit = UINT32_MAX;
        Highlighter highlighter(CodeLanguage::of(row.language), wexly::TreeSitterModel::shared(), limits);
        ASSERT_TRUE(highlighter.setText(fixture.readAll()));
        QStringList ours;
        // The peer parses with the document's grammar alone, so captures from injected layers,
        // whose depth is above 0, are left out.
        for (const HighlightCapture& capture : highlighter.captures(0, uint32_t(highlighter.text().size()))) {
            if (capture.depth == 0)
                ours.append(QStringLiteral("%1 %2 %3").arg(capture.start).arg(capture.end).arg(capture.name));
        }
        // Compared as one text, so the order of the captures has to agree as well as their spans
        // and names.
        EXPECT_EQ(ours.join(u'\n').toStdString(), expected.join(u'\n').toStdString()) << row.fixture;
    }
}

TEST(HighlightPeer, InjectedScriptAndStyleMatchWebTreeSitterOverTheSameRanges)
{
    QFile fixture(wexly::build::testData("/languages/peer/fixtures/sample.html"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    Highlighter html(CodeLanguage::of(L::html));
    ASSERT_TRUE(html.setText(fixture.readAll()));
    const QList<wexly::InjectedLayer> layers = html.injections();
    QSet<L> seen;
    for (const wexly::InjectedLayer& layer : layers) {
        // Layers inside the script or style would need a peer run of their own. The comparison
        // stays with those directly in the HTML.
        if (layer.depth != 1)
            continue;
        seen.insert(layer.language);
        QStringList ranges;
        for (const wexly::ByteRange& range : layer.ranges)
            ranges.append(QStringLiteral("%1:%2").arg(range.start).arg(range.end));
        // Whatever is not CSS gets the JavaScript grammar. The check of the seen languages at the
        // end makes sure that no third language came this way.
        const PeerCase row{layer.language,
                           layer.language == L::css ? "tree-sitter-css/tree-sitter-css.wasm"
                                                    : "tree-sitter-javascript/tree-sitter-javascript.wasm",
                           "sample.html", ranges.join(u',')};
        QString error;
        const QStringList expected = peerCaptures(row, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        QStringList ours;
        for (const HighlightCapture& capture : html.captures(0, uint32_t(html.text().size()))) {
            // Selects by depth and language, not by layer, so the fixture needs its scripts in one
            // layer and its styles in another.
            if (capture.depth == 1 && capture.language == layer.language)
                ours.append(QStringLiteral("%1 %2 %3").arg(capture.start).arg(capture.end).arg(capture.name));
        }
        EXPECT_FALSE(ours.isEmpty());
        EXPECT_EQ(ours.join(u'\n').toStdString(), expected.join(u'\n').toStdString())
            << TreeSitterLanguages::rawValue(layer.language).toStdString();
    }
    // Without this, an HTML text with no injections would pass, as the loop would have compared
    // nothing.
    EXPECT_EQ(seen, (QSet<L>{L::javascript, L::css}));
}

} // namespace HighlightPeerTests
