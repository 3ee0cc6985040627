// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/SnippetStore.h"

#include "services/platform/AppSupport.h"
#include "support/BuildPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

namespace snippet_store_tests {

using namespace wexly;

namespace {

// Puts one file in place for a test, replacing whatever it held. The ASSERT inside needs a void
// function and returns from this helper alone, so a failed open is recorded as a failure while the
// calling test runs on.
void write(const QString& path, const QByteArray& data)
{
    // Open does not create folders, so the parents are made first; the tests rely on this for
    // Snippets and .vscode, which do not exist in a new temporary folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Keeps list order and repeated names, so comparing the result checks the order of the snippets
// and their duplicates too.
QStringList names(const QList<UserSnippet>& snippets)
{
    QStringList out;
    for (const UserSnippet& s : snippets)
        out.append(s.name);
    return out;
}

TEST(JSONC, cleaning)
{
    // A line comment goes but its newline stays, so "1 // note\n,}" becomes "1 \n}" once the comma
    // before the brace is dropped as well. Slashes inside a string are text, and an escaped quote
    // does not end the string. At the end of input an open comment is cut off, while a comma with
    // no bracket after it stays.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"{\"a\": 1, // note\n}", "{\"a\": 1, \n}"},
        {"{\"a\": 1 // note\n,}", "{\"a\": 1 \n}"},
        {"{/* x */\"a\":[1,2,]}", "{\"a\":[1,2]}"},
        {"{\"u\": \"http://x/*y*/\"}", "{\"u\": \"http://x/*y*/\"}"},
        {"{\"q\": \"a\\\"//b\",}", "{\"q\": \"a\\\"//b\"}"},
        // A comment between the trailing comma and the brace keeps the comma.
        {"{\"a\": 1, /* c */ }", "{\"a\": 1,  }"},
        {"[1, /* open", "[1, "},
        {"[1,", "[1,"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(JSONC::clean(QByteArrayView(test.in)), QByteArray(test.out)) << test.in;
}

TEST(SnippetFile, parsing)
{
    // This is not plain JSON: it has a line comment and commas before closing braces, so it parses
    // only if it is cleaned first. The body of "a" holds both comment marks and must come through
    // untouched.
    const QByteArray file = R"j({
  // A comment line.
  "b": {"prefix": ["bb", "b2"], "body": ["first", "second"], "description": "two",},
  "a": {"prefix": "aa", "body": "see http://example.com /* not a comment */", "scope": " html , css ,"},
  "blank scope": {"prefix": "bs", "body": "x", "scope": "  "},
  "no prefix": {"prefix": [], "body": "x"},
  "bad prefix": {"prefix": ["ok", 3], "body": "x"},
  "no body": {"prefix": "nb"},
  "number body": {"prefix": "nb", "body": 3},
  "not object": 3,
  "bad description": {"prefix": "d", "body": "x", "description": 4},
})j";
    const QList<UserSnippet> parsed = SnippetFile::parse(file, QStringLiteral("markdown"), QStringLiteral("me"));
    // The result is sorted by name, not in file order, where "b" comes before "a". One bad entry
    // costs only itself: an empty prefix list, a list with a non-string in it, a missing or
    // non-string body and a value that is no object are each dropped, and their neighbours stay.
    EXPECT_EQ(names(parsed), (QStringList{"a", "b", "bad description", "blank scope"}));
    // The scope " html , css ," is split at commas, trimmed, and its empty last piece dropped. It
    // replaces the "markdown" passed in rather than adding to it.
    EXPECT_EQ(parsed[0].languages, (QSet<QString>{"html", "css"}));
    EXPECT_EQ(parsed[0].body, u"see http://example.com /* not a comment */");
    // A body given as a list is joined with newlines, with none after the last line.
    EXPECT_EQ(parsed[1].body, u"first\nsecond");
    EXPECT_EQ(parsed[1].prefixes, (QStringList{"bb", "b2"}));
    EXPECT_EQ(parsed[1].description, u"two");
    // With no scope of its own, a snippet takes the language passed for the whole file.
    EXPECT_EQ(parsed[1].languages, (QSet<QString>{"markdown"}));
    EXPECT_EQ(parsed[1].origin, u"me");
    EXPECT_EQ(parsed[1].id(), u"me/b");
    // A description of the wrong type loses only the description; the snippet itself is kept.
    EXPECT_FALSE(parsed[2].description);
    // A scope of blanks counts as no scope, so the file's language applies and not an empty set
    // that would match nothing.
    EXPECT_EQ(parsed[3].languages, (QSet<QString>{"markdown"}));
    // A global file: every language.
    EXPECT_FALSE(SnippetFile::parse(file, std::nullopt, QStringLiteral("me"))[1].languages);

    // A comment after the trailing comma empties the file; so do non-UTF-8 text and a list.
    EXPECT_TRUE(SnippetFile::parse("{\"a\": {\"prefix\": \"a\", \"body\": \"x\"}, // end\n}", std::nullopt, {}).isEmpty());
    // The byte 0xFF cannot occur in UTF-8, and one of them inside a body rejects the whole file,
    // not just that entry.
    EXPECT_TRUE(SnippetFile::parse("{\"a\": {\"prefix\": \"a\", \"body\": \"\xff\"}}", std::nullopt, {}).isEmpty());
    EXPECT_TRUE(SnippetFile::parse("[]", std::nullopt, {}).isEmpty());
}

TEST(SnippetFile, deepAndLargeFilesEndBounded)
{
    // The brackets balance, so depth is the only strain here: a parser that recursed without a
    // limit could run out of stack. The result is empty in any case, since the top level is a
    // list.
    QByteArray deep(10'000, '[');
    deep += QByteArray(10'000, ']');
    EXPECT_TRUE(SnippetFile::parse(deep, std::nullopt, {}).isEmpty());
    // Each entry ends in a comma, the last one too, so the text also needs cleaning at full size.
    // The number in each name keeps the names distinct, which lets the final size count every
    // entry.
    QByteArray many = "{";
    for (int i = 0; i < 100'000; ++i)
        many += "\"s" + QByteArray::number(i) + "\": {\"prefix\": \"p\", \"body\": \"b\"},";
    many += "}";
    EXPECT_EQ(SnippetFile::parse(many, std::nullopt, {}).size(), 100'000);
}

TEST(SnippetStore, foldersLanguagesAndReloads)
{
    QTemporaryDir home;
    QTemporaryDir project;
    // Points the user's snippet folder into the temporary home. It is set before the store exists,
    // so the store does not look in the real one.
    AppSupport::setOverride(home.path());
    const QString user = home.path() + QStringLiteral("/Snippets");
    const QString vscode = project.path() + QStringLiteral("/.vscode");
    // A .json file serves the language it is named after, here css, while a .code-snippets file
    // without scopes serves every language. The .txt file holds a valid snippet, so its absence
    // later shows that the file type was refused. The upper-case extension below must still match.
    write(user + QStringLiteral("/css.json"), R"j({"Rule": {"prefix": "rule", "body": "a {}"}})j");
    write(user + QStringLiteral("/all.code-snippets"), R"j({"Same": {"prefix": "same", "body": "user"}})j");
    write(user + QStringLiteral("/notes.txt"), R"j({"Txt": {"prefix": "t", "body": "x"}})j");
    write(vscode + QStringLiteral("/x.CODE-SNIPPETS"), R"j({"Same": {"prefix": "same", "body": "project"}})j");
    // Too large, and a link out of the folder: neither is read.
    write(vscode + QStringLiteral("/big.code-snippets"), "{\"Big\": {\"prefix\": \"b\", \"body\": \"" + QByteArray(SnippetFile::sizeLimit, 'x') + "\"}}");
    // Valid content, so if "Out" is missing from the results the cause is the link and not the
    // text. The file sits beside .vscode, where only the link leads to it.
    write(project.path() + QStringLiteral("/outside.json"), R"j({"Out": {"prefix": "o", "body": "x"}})j");
    ASSERT_EQ(::symlink(QFile::encodeName(project.path() + QStringLiteral("/outside.json")).constData(),
                        QFile::encodeName(vscode + QStringLiteral("/link.code-snippets")).constData()), 0);

    SnippetStore store(project.path());
    // User snippets come before project ones, and the two called "Same" are both kept. "Big" is
    // missing because its body alone fills the size limit and the JSON around it goes over.
    EXPECT_EQ(names(store.snippets(QStringLiteral("css"))), (QStringList{"Same", "Rule", "Same"}));
    const QList<UserSnippet> ts = store.snippets(QStringLiteral("typescript"));
    ASSERT_EQ(ts.size(), 2);
    EXPECT_EQ(ts[0].body, u"user");
    EXPECT_EQ(ts[1].body, u"project");
    // The id joins origin and name, so equal names from the two folders stay apart.
    EXPECT_NE(ts[0].id(), ts[1].id());

    // Touching a file that holds no snippets reloads the folders.
    write(vscode + QStringLiteral("/x.CODE-SNIPPETS"), R"j({"New": {"prefix": "n", "body": "y"}})j");
    write(vscode + QStringLiteral("/settings.json.bak"), "");
    // No reload is asked for: the store notices the changed folder by itself at the next query.
    EXPECT_EQ(names(store.snippets(QStringLiteral("typescript"))), (QStringList{"Same", "New"}));

    bool projectOn = true;
    // The flag is captured by reference and switched off only after the callback is set, so the
    // query below passes only if the store calls it again instead of keeping an earlier answer.
    store.projectSnippetsEnabled = [&projectOn] { return projectOn; };
    projectOn = false;
    EXPECT_EQ(names(store.snippets(QStringLiteral("typescript"))), (QStringList{"Same"}));
    store.extensionSnippets = [] { return QList<UserSnippet>{{"Ext", {"e"}, "x", std::nullopt, QSet<QString>{"go"}, "ext"}}; };
    // Extension snippets follow the user's and are filtered by language like the rest: "Ext" names
    // go and is listed, and "Same" has no language and fits any.
    EXPECT_EQ(names(store.snippets(QStringLiteral("go"))), (QStringList{"Same", "Ext"}));
    // The override outlives the store, so it is cleared before the temporary home is deleted;
    // later tests would otherwise look in a folder that is gone.
    AppSupport::setOverride(std::nullopt);
}

TEST(SnippetStore, reloadReadsAgainWhatTheStampMissed)
{
    QTemporaryDir home;
    QTemporaryDir project;
    AppSupport::setOverride(home.path());
    const QString file = project.path() + QStringLiteral("/.vscode/a.code-snippets");
    write(file, R"j({"Old": {"prefix": "o", "body": "x"}})j");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    SnippetStore store(project.path());
    // This first query makes the store read and keep the old text; without it there would be
    // nothing stale to see below.
    EXPECT_EQ(names(store.snippets(QStringLiteral("go"))), (QStringList{"Old"}));
    // The new text has exactly as many bytes as the old one. With the times put back as well,
    // neither size nor modification time shows the change.
    write(file, R"j({"New": {"prefix": "n", "body": "x"}})j");
    // utimensat takes the access time first and the modification time second.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    // The old name is the expected answer here: the file looks unchanged, so the store does not
    // read it again until reload() makes it.
    EXPECT_EQ(names(store.snippets(QStringLiteral("go"))), (QStringList{"Old"}));
    store.reload();
    EXPECT_EQ(names(store.snippets(QStringLiteral("go"))), (QStringList{"New"}));
    AppSupport::setOverride(std::nullopt);
}

TEST(SnippetVariables, resolving)
{
    SnippetVariables::Context context;
    context.fileURL = QStringLiteral("/root/src/view.test.ts");
    context.projectRoot = QStringLiteral("/root");
    // Holds a dollar sign and a closing brace, which mean something in a snippet body. The
    // expected value has both escaped, so pasted text cannot become a tab stop.
    context.clipboard = QStringLiteral("a$1}");
    context.now = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7));
    // Numbered tab stops, an escaped dollar and an unclosed "${" pass through unchanged, and an
    // unknown name gives its default or nothing. A default ends at the first closing brace:
    // "${TM_FILENAME:${1:x}}" takes "${1:x" as the default, and the second brace stays as text
    // after the file name.
    const struct {
        const char16_t* body;
        const char16_t* resolved;
    } cases[] = {
        {u"${TM_FILENAME_BASE}", u"view.test"},
        {u"$TM_FILENAME|$TM_DIRECTORY", u"view.test.ts|/root/src"},
        {u"$RELATIVE_FILEPATH $WORKSPACE_NAME", u"src/view.test.ts root"},
        {u"${TM_SELECTED_TEXT:none}", u""},
        {u"${LINE_COMMENT:#}", u"#"},
        {u"${BLOCK_COMMENT_END:x}", u""},
        {u"${FOO:bar} $FOO.", u"bar ."},
        {u"${1:x} $1 $", u"${1:x} $1 $"},
        {u"\\$TM_FILENAME", u"\\$TM_FILENAME"},
        {u"$CLIPBOARD", u"a\\$1\\}"},
        {u"${TM_FILENAME:${1:x}}", u"view.test.ts}"},
        {u"${TM_FILENAME", u"${TM_FILENAME"},
        {u"$CURRENT_YEAR-$CURRENT_MONTH-$CURRENT_DATE $CURRENT_HOUR:$CURRENT_MINUTE:$CURRENT_SECOND", u"2025-03-04 05:06:07"},
        {u"$CURRENT_YEAR_SHORT $CURRENT_DAY_NAME $CURRENT_DAY_NAME_SHORT $CURRENT_MONTH_NAME $CURRENT_MONTH_NAME_SHORT",
         u"25 Tuesday Tue March Mar"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(SnippetVariables::resolve(QStringView(test.body), context), QStringView(test.resolved))
            << QString::fromUtf16(test.body).toStdString();

    SnippetVariables::Context none;
    // With no file the default is used as written: "${1:x" plus the brace left over makes
    // "${1:x}", a whole placeholder again.
    EXPECT_EQ(SnippetVariables::resolve(u"${TM_FILENAME:${1:x}}", none), u"${1:x}");
    none.blockComment = std::pair(QStringLiteral("/*"), QStringLiteral("*/"));
    // With no line comment set, LINE_COMMENT falls back to the opening mark of the block comment.
    EXPECT_EQ(SnippetVariables::resolve(u"$LINE_COMMENT $BLOCK_COMMENT_END", none), u"/* */");
    // 36 characters are 32 hex digits and four hyphens, so the braces that QUuid adds by default
    // must be gone.
    EXPECT_EQ(SnippetVariables::value(QStringLiteral("UUID"), none)->size(), 36);
}


// Snippet files in the common format, read by jsonc-parser with trailing commas allowed, give
// the same snippets as ours; the one difference is a comment after the last trailing comma,
// which empties the file here.
TEST(SnippetFile, readsACorpusAsJsoncParserDoes)
{
    const QString node = build::testData("/../third_party/node-runtime/runtime/node");
    const QString parser = build::testData("/../third_party/node-runtime/node_modules/jsonc-parser/lib/umd/main.js");
    ASSERT_TRUE(QFileInfo(node).isExecutable() && QFileInfo::exists(parser)) << "the Node runtime is missing (run scripts/setup)";
    const QDir corpus(build::testData("/fixtures/snippets/corpus"));
    // The sorted order fixes one index for files, paths and the peer's output lines; the loop
    // below depends on all three agreeing.
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    // An empty or misplaced corpus folder must fail here and not pass with nothing compared.
    ASSERT_GE(files.size(), 6);
    QStringList paths;
    for (const QString& file : files)
        paths.append(corpus.filePath(file));
    QProcess peer;
    peer.start(node, QStringList{build::testData("/services/completion/peers/snippets_jsonc.cjs"), parser} + paths);
    ASSERT_TRUE(peer.waitForFinished(30000) && peer.exitCode() == 0) << peer.readAllStandardError().toStdString();
    const QList<QByteArray> lines = peer.readAllStandardOutput().split('\n');
    int compared = 0;
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        QFile file(paths[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<UserSnippet> ours = SnippetFile::parse(QByteArrayView(file.readAll()), std::nullopt, QStringLiteral("corpus"));
        // A missing line reads as an empty array through value(), so short output shows up as a
        // size mismatch and not as an access out of range.
        const QJsonArray theirs = QJsonDocument::fromJson(lines.value(i)).array();
        if (files[i] == u"comment-after-trailing-comma.json") {
            EXPECT_TRUE(ours.isEmpty());
            EXPECT_EQ(theirs.size(), 1);
            continue;
        }
        // Both sides are sorted by name, so the comparison does not depend on the order in which
        // either parser lists its entries.
        std::sort(ours.begin(), ours.end(), [](const UserSnippet& a, const UserSnippet& b) { return a.name < b.name; });
        QList<QJsonObject> peerSnippets;
        for (const QJsonValue& value : theirs)
            peerSnippets.append(value.toObject());
        std::sort(peerSnippets.begin(), peerSnippets.end(),
                  [](const QJsonObject& a, const QJsonObject& b) { return a.value("name").toString() < b.value("name").toString(); });
        ASSERT_EQ(ours.size(), peerSnippets.size());
        ASSERT_FALSE(ours.isEmpty());
        for (int k = 0; k < ours.size(); ++k) {
            const QJsonObject& peerSnippet = peerSnippets[k];
            EXPECT_EQ(ours[k].name, peerSnippet.value("name").toString());
            QStringList prefixes;
            for (const QJsonValue& prefix : peerSnippet.value("prefixes").toArray())
                prefixes.append(prefix.toString());
            EXPECT_EQ(ours[k].prefixes, prefixes);
            EXPECT_EQ(ours[k].body, peerSnippet.value("body").toString());
            EXPECT_EQ(ours[k].description, peerSnippet.value("description").isString()
                                               ? std::optional(peerSnippet.value("description").toString())
                                               : std::nullopt);
            QSet<QString> scope;
            for (const QJsonValue& language : peerSnippet.value("scope").toArray())
                scope.insert(language.toString());
            // An empty scope from the peer means every language, which is nullopt on our side and
            // not an empty set.
            EXPECT_EQ(ours[k].languages, scope.isEmpty() ? std::nullopt : std::optional(scope));
            ++compared;
        }
    }
    // Guards against a corpus so small that the loop proves little.
    EXPECT_GE(compared, 10);
}

} // namespace

} // namespace snippet_store_tests
