// SPDX-License-Identifier: GPL-3.0-or-later
// The search routine and the replace against ripgrep and sed over the same files.
#include "services/project/FileTree.h"
#include "services/search/ProjectSearch.h"
#include "support/BuildPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace wexly::search_peer_tests {

using ProjectSearch::Options;

// path:line:column (UTF-16, from 1) of every match.
using MatchSet = QSet<QString>;

// Both sides build their keys here, so two matches are equal only when path, line and column all
// agree: the first compute in src/calc.py follows four spaces and "return ", which gives
// src/calc.py:2:12.
QString placeOf(const QString& path, qint64 line, qint64 column)
{
    return QStringLiteral("%1:%2:%3").arg(path).arg(line).arg(column);
}

// What only one side found, for the failure message.
std::string difference(const MatchSet& ourSet, const MatchSet& peer)
{
    // A QSet has no fixed order, so both lists are sorted before the first twelve of each go into
    // the message.
    QStringList onlyOurs((ourSet - peer).values());
    QStringList onlyPeer((peer - ourSet).values());
    onlyOurs.sort();
    onlyPeer.sort();
    return ("only ours: " + onlyOurs.mid(0, 12).join(u' ') + "; only the peer's: " + onlyPeer.mid(0, 12).join(u' ')).toStdString();
}

// A truncated result would lack matches that ripgrep reports, so truncation is flagged on its own
// and not just as a difference. Being a set, the result counts two matches at the same place once.
MatchSet ours(const QString& query, const Options& options, const QString& root)
{
    const ProjectSearch::Result result = ProjectSearch::search(query, options, root, {});
    EXPECT_FALSE(result.truncated) << query.toStdString() << ": keep the trees under the limits";
    MatchSet set;
    for (const ProjectSearch::FileMatches& file : result.files)
        for (const ProjectSearch::Match& match : file.matches)
            set.insert(placeOf(file.path, match.line, match.column));
    return set;
}

// ripgrep's matches with the same options: dot names left out as the walk leaves them, the names
// every walk leaves out excluded, binary files skipped by both.
std::optional<MatchSet> ripgrep(const QString& query, const Options& options, const QString& root, QString* failure)
{
    // The -u flag turns off ignore files such as .gitignore, and --no-config shuts out the
    // settings of whoever runs the test. Case is always stated one way or the other, so ripgrep's
    // default never decides it.
    QStringList arguments{"--json", "-u", "--no-config", options.caseSensitive ? "-s" : "-i"};
    if (options.wholeWord)
        arguments << "-w";
    if (!options.regex)
        arguments << "-F";
    // A glob without a slash matches at any depth, so a nested folder of that name is left out as
    // well.
    for (const QString& name : FileTree::hidden())
        arguments << "--glob" << "!" + name;
    // With -e a query that begins with a dash is still a pattern. Naming the directory keeps
    // ripgrep from reading its piped standard input, and makes it report paths that begin with
    // "./".
    arguments << "-e" << query << ".";
    QProcess rg;
    rg.setWorkingDirectory(root);
    rg.start(QStringLiteral("rg"), arguments);
    // ripgrep exits with 0 for matches, 1 for none and 2 for an error. No match therefore gives an
    // empty set, while an error, a crash, a failed start or a minute's timeout gives nullopt.
    if (!rg.waitForFinished(60000) || rg.exitStatus() != QProcess::NormalExit || rg.exitCode() > 1) {
        *failure = "rg did not run: " + rg.errorString() + ' ' + QString::fromUtf8(rg.readAllStandardError());
        return std::nullopt;
    }
    MatchSet set;
    // Besides matches the stream holds begin, end and summary events, and the split leaves an
    // empty piece after the last newline. That piece parses to an empty object, so the type check
    // drops it too.
    for (const QByteArray& line : rg.readAllStandardOutput().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value("type").toString() != u"match")
            continue;
        const QJsonObject data = event.value("data").toObject();
        QString path = data.value("path").toObject().value("text").toString();
        if (path.startsWith(u"./"))
            path = path.mid(2);
        // The offsets count UTF-8 bytes, so the line goes back to UTF-8 before it is cut. In "計算
        // compute" the match starts at byte 7; those bytes are three UTF-16 units, so its column
        // is 4.
        const QByteArray text = data.value("lines").toObject().value("text").toString().toUtf8();
        const qint64 number = data.value("line_number").toInteger();
        for (const QJsonValue& sub : data.value("submatches").toArray()) {
            const qsizetype start = sub.toObject().value("start").toInteger();
            // Byte offsets within the line, as UTF-16 columns.
            set.insert(placeOf(path, number, QString::fromUtf8(text.left(start)).size() + 1));
        }
    }
    return set;
}

// The parent folders are made first. The assertion returns from this function only, so after a
// failed open the caller still goes on to its next file.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A tree of what project files hold: several scripts, CRLF lines, accents and Japanese,
// dot names, a binary file and the folders every walk leaves out.
void generatedTree(const QString& root)
{
    // This file tells the options apart: compute is found four times when case is ignored, three
    // times when it counts, and twice as a whole word with case ignored, because the underscore in
    // compute_all is a word character.
    write(root + "/src/calc.py", "def total(xs):\n    return compute(xs) + Compute(1)\n# compute_all computes\n");
    write(root + "/src/深い/名前.txt", "計算 compute は　全角の後\nÉclair éclair ÉCLAIR\n");
    write(root + "/lib/util.js", "const compute = (a) => a;\r\nexport { compute };\r\ncomputed(12, 345)\r\n");
    write(root + "/notes.md", "# Compute\n\nA line with compute twice: compute.\nnumbers 2026 and 7\n");
    write(root + "/.env", "COMPUTE=1\n");
    write(root + "/.config/settings.txt", "compute here too\n");
    // The explicit length of 15 keeps the zero byte and the word after it. Without it the array
    // would end at the zero and the file would be plain text.
    write(root + "/data.bin", QByteArray("compute\0compute", 15));
    write(root + "/node_modules/pkg/index.js", "compute\n");
    write(root + "/.git/config", "compute\n");
    // Rows 0 to 119 hold the values 0 to 833. The pattern for three or more digits finds 125
    // matches here: 105 values from row 15 on (15 * 7 = 105) and the row numbers 100 to 119.
    QByteArray many;
    for (int i = 0; i < 120; ++i)
        many += "row " + QByteArray::number(i) + " compute(" + QByteArray::number(i * 7) + ")\n";
    write(root + "/gen/many.txt", many);
}

// A query added here needs at least one match in the generated tree, since the test rejects an
// empty peer set: two empty sets would agree and prove nothing.
const struct {
    const char* query;
    Options options;
} queries[] = {
    {"compute", {}},
    {"compute", {true, false, false}},
    {"compute", {false, true, false}},
    {"éclair", {}},
    {"計算", {}},
    {"comput[a-z]*\\(", {false, false, true}},
    {"[0-9]{3,}", {false, false, true}},
    {"^row [0-9]+ ", {true, false, true}},
    {"(a|e)\\)", {false, false, true}},
};

TEST(SearchPeers, MatchesEqualRipgrepsOnAGeneratedTree)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("rg").isEmpty()) << "ripgrep is missing: scripts/setup installs it";
    QTemporaryDir dir;
    const QString root = QDir(dir.path()).canonicalPath();
    generatedTree(root);
    for (const auto& row : queries) {
        QString failure;
        const std::optional<MatchSet> peer = ripgrep(QString::fromUtf8(row.query), row.options, root, &failure);
        // This has to stop the test, because the lines below dereference the optional.
        ASSERT_TRUE(peer) << failure.toStdString();
        EXPECT_FALSE(peer->isEmpty()) << row.query;
        const MatchSet found = ours(QString::fromUtf8(row.query), row.options, root);
        // The sets are compared inside EXPECT_TRUE so that a failure prints only what differs, not
        // both sets in full.
        EXPECT_TRUE(found == *peer) << row.query << ": " << difference(found, *peer);
    }
}

// The tree here is the project's own code, so the expected matches move with it. Each query must
// still occur somewhere under src/services, and the matches must stay few enough not to be
// truncated.
TEST(SearchPeers, MatchesEqualRipgrepsOnOurOwnSources)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("rg").isEmpty()) << "ripgrep is missing: scripts/setup installs it";
    const QString root = QDir(build::testData("/../src/services")).canonicalPath();
    const struct {
        const char* query;
        Options options;
    } own[] = {
        {"replacementText", {}},
        {"QStringDecoder", {true, false, false}},
        {"limit", {false, true, false}},
        {"make(Regex|Matcher)\\(", {true, false, true}},
    };
    for (const auto& row : own) {
        QString failure;
        const std::optional<MatchSet> peer = ripgrep(QString::fromUtf8(row.query), row.options, root, &failure);
        ASSERT_TRUE(peer) << failure.toStdString();
        EXPECT_FALSE(peer->isEmpty()) << row.query;
        const MatchSet found = ours(QString::fromUtf8(row.query), row.options, root);
        EXPECT_TRUE(found == *peer) << row.query << ": " << difference(found, *peer);
    }
}

} // namespace wexly::search_peer_tests
