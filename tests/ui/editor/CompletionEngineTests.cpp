// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/DocumentWords.h"
#include "ui/editor/CompletionEngine.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace completion_engine_tests {

using namespace wexly;

namespace {

// Drives the completion engine without an editor, a window or a language server. A Fixture holds
// the text and cursor, which the engine reads through the host's callbacks. Typing changes them
// first and then tells the engine, which records a request in the fixture; the test answers it
// when it likes, and the resulting rows land in this presenter. Accepting a row comes back through
// applyCompletion, which edits the same text. Tests may therefore send replies late, out of order
// or after a cancel.
struct FakePresenter final : CompletionPresenter {
    QList<Suggestion> items;
    QString query;
    qsizetype selection = -1;
    bool visible = false;
    int shows = 0;
    std::optional<std::pair<qint64, Suggestion::Documentation>> documentation;
    void show(const QList<Suggestion>& shown, const QString& typed, qsizetype row, const QRect&) override
    {
        items = shown;
        query = typed;
        selection = row;
        visible = true;
        ++shows;
    }
    void select(qsizetype row) override { selection = row; }
    void close() override
    {
        visible = false;
        items.clear();
    }
    bool isVisible() const override { return visible; }
    void updateDocumentation(qint64 id, const Suggestion::Documentation& d) override { documentation = std::pair(id, d); }
};

// One recorded call to the server. It keeps the reply callback, so a test can answer at any later
// moment, even once cancelled is set.
struct Request {
    QString text;
    LSPPosition position;
    // Empty when the request came from ordinary typing and not from a trigger character.
    std::optional<QString> trigger;
    CompletionServer::Reply done;
    bool cancelled = false;
};

// A document in memory, an editor that applies completions to it, and a server whose replies
// the test sends.
struct Fixture {
    QString text;
    // An offset into text, which must lie between 0 and its length.
    qsizetype cursor = 0;
    bool composing = false;
    bool undoing = false;
    // Read at each query, so a test can switch the server off halfway through.
    bool serverOn = false;
    // Shared pointers, because the cancel function handed to the engine refers to the same request
    // as this list.
    QList<std::shared_ptr<Request>> requests;
    // What the engine passed to applyCompletion, kept so that tests can check the arguments as
    // well as the resulting text.
    struct Applied {
        QString text;
        TextRange range;
        QList<TextRange> fields;
        // Counted from the start of the inserted text, not from the start of the document.
        qsizetype cursorOffset;
        QList<TextEdit> additional;
    };
    QList<Applied> applied;
    // Not owned: the engine owns the presenter, so this pointer is valid only as long as the
    // engine lives.
    FakePresenter* presenter = nullptr;
    // Declared last and so destroyed first, while the members that its callbacks use still exist.
    std::unique_ptr<CompletionEngine> engine;

    // The callbacks capture this, so a Fixture must stay where it was built. Passing words also
    // switches word suggestions on; without them the rows can come only from the server or the
    // engine itself.
    explicit Fixture(const QString& highlighting, DocumentWords* words = nullptr)
    {
        CompletionHost host;
        host.text = [this] { return text; };
        host.cursors = [this] { return QList<qsizetype>{cursor}; };
        host.hasMarkedText = [this] { return composing; };
        host.isUndoingOrRedoing = [this] { return undoing; };
        host.caretRect = [](qsizetype) { return std::optional(QRect(100, 100, 2, 16)); };
        // Replaces the range and puts the cursor inside the new text: a range at 4 with offset 3
        // leaves it at 7. Additional edits are recorded but not carried out, so text never shows
        // them.
        host.applyCompletion = [this](const QString& t, const TextRange& r, const QList<TextRange>& f, qsizetype c,
                                      const QList<TextEdit>& a) {
            applied.append({t, r, f, c, a});
            text.replace(r.location, r.length, t);
            cursor = r.location + c;
        };
        host.highlighting = highlighting;
        host.languageID = highlighting;
        host.suggestsWords = words != nullptr;
        host.words = words;
        host.server.supports = [this] { return serverOn; };
        // The same single character for every language. The "<", "=" and ":" triggers tested below
        // therefore come from the engine's own rules.
        host.server.triggerCharacters = [] { return QSet<QString>{QStringLiteral(".")}; };
        host.server.complete = [this](const QString& t, LSPPosition p, const std::optional<QString>& trigger,
                                      CompletionServer::Reply done) {
            auto request = std::make_shared<Request>(Request{t, p, trigger, std::move(done)});
            requests.append(request);
            // Cancelling only sets a flag and leaves the callback usable, which lets a test prove
            // that the engine itself ignores a stale reply.
            return std::function<void()>([request] { request->cancelled = true; });
        };
        auto fake = std::make_unique<FakePresenter>();
        // Taken before the move below, which leaves fake empty.
        presenter = fake.get();
        engine = std::make_unique<CompletionEngine>(std::move(host), std::move(fake));
    }

    // Types at the cursor as the editor would, then tells the engine.
    void type(const QString& typed)
    {
        text.insert(cursor, typed);
        cursor += typed.size();
        // The range is where the text went in, with length 0 because nothing was replaced: "d"
        // typed at 2 is reported as {2, 0}. A longer string counts as one change and not as
        // several keystrokes.
        engine->textReplaced({cursor - typed.size(), 0}, typed);
    }
    // Needs a cursor greater than 0, as there must be a character before it.
    void backspace()
    {
        text.remove(--cursor, 1);
        // The range describes the text before the deletion: going from 7 to 6 reports {6, 1} with
        // an empty replacement.
        engine->textReplaced({cursor, 1}, QString());
    }
    // Answers the request with that index in order of sending, with items that carry nothing but a
    // label. With incomplete set, the engine must ask again as the query grows.
    void reply(qsizetype request, const QStringList& labels, bool incomplete = false)
    {
        QList<LSPCompletionItem> items;
        for (const QString& label : labels) {
            LSPCompletionItem item;
            item.label = label;
            items.append(item);
        }
        requests[request]->done(items, incomplete);
    }
    QStringList shown() const
    {
        QStringList out;
        for (const Suggestion& s : presenter->items)
            out.append(s.label);
        return out;
    }
};

TEST(CompletionEngine, lettersStartAndRefreshAndASpaceCloses)
{
    Fixture f(QStringLiteral("javascript"));
    f.serverOn = true;
    f.text = QStringLiteral("x ");
    f.cursor = 2;
    f.type(QStringLiteral("d"));
    ASSERT_TRUE(f.engine->session());
    // "x " takes up offsets 0 and 1, so the word being completed starts at 2.
    EXPECT_EQ(f.engine->session()->anchor(), 2);
    ASSERT_EQ(f.requests.size(), 1);
    EXPECT_FALSE(f.requests[0]->trigger);
    f.reply(0, {QStringLiteral("document"), QStringLiteral("done")});
    // The engine ranks the rows itself: "done" comes first although it is second both in the reply
    // and in the alphabet.
    EXPECT_EQ(f.shown(), (QStringList{"done", "document"}));
    f.type(QStringLiteral("oc"));
    // A complete list is only re-filtered.
    EXPECT_EQ(f.requests.size(), 1);
    EXPECT_EQ(f.shown(), (QStringList{"document"}));
    EXPECT_EQ(f.presenter->query, u"doc");
    f.type(QStringLiteral(" "));
    EXPECT_FALSE(f.engine->session());
    EXPECT_FALSE(f.presenter->visible);
    // The request had already been answered, so closing the session has nothing left to cancel.
    EXPECT_TRUE(f.requests[0]->cancelled == false);
}

TEST(CompletionEngine, theServersAnswerPushesOutTheDocumentsWordsAtOnce)
{
    // The words come first, while the server thinks; its "name" then stands alone.
    const QString text = QStringLiteral("const name = 1;\nconst nameless = 2;\n");
    // Declared before the fixture, whose host keeps a pointer to it, so that it is destroyed
    // later.
    DocumentWords words;
    // Set up before the first items() call, which starts the build, so the signal cannot be
    // missed.
    QSignalSpy built(&words, &DocumentWords::built);
    words.items(text, 0, {});
    // The word list is built in the background. Typing before it is ready could show no words, so
    // the test waits for up to five seconds.
    ASSERT_TRUE(built.wait(5000));
    Fixture f(QStringLiteral("typescript"), &words);
    f.serverOn = true;
    f.text = text;
    f.cursor = f.text.size();
    f.type(QStringLiteral("na"));
    EXPECT_EQ(f.shown(), (QStringList{"name", "nameless"}));
    ASSERT_EQ(f.requests.size(), 1);
    f.reply(0, {QStringLiteral("name"), QStringLiteral("namespace")});
    EXPECT_EQ(f.shown(), (QStringList{"name", "namespace"}));
    f.type(QStringLiteral("m"));
    // "nameless" matches "nam" too, but it stays out once the server has answered.
    EXPECT_EQ(f.shown(), (QStringList{"name", "namespace"}));
}

TEST(CompletionEngine, triggerCharactersByLanguage)
{
    const struct {
        const char* highlighting;
        const char* before;
        const char* typed;
        bool opens;
        // In HTML and after a dot the session starts behind the typed character: "<a href" is 7
        // long, so "=" gives 8. In CSS the character belongs to the word: "a" followed by ":"
        // gives 1.
        qsizetype anchor;
        // No value means the request is sent without a trigger character. In rows that open
        // nothing, this and the anchor are not read.
        std::optional<const char*> trigger;
    } cases[] = {
        {"html", "", "<", true, 1, "<"},
        {"html", "<a href", "=", true, 8, "="},
        {"html", "<a", " ", true, 3, " "},
        {"css", "a { ", "-", true, 4, std::nullopt},
        {"css", "a", ":", true, 1, ":"},
        {"javascript", "obj", ".", true, 4, "."},
        {"javascript", "a", "(", false, 0, std::nullopt},
        {"javascript", "a", "<", false, 0, std::nullopt},
    };
    for (const auto& test : cases) {
        // A new fixture for each case, so the request count starts at zero.
        Fixture f(QString::fromUtf8(test.highlighting));
        f.serverOn = true;
        f.text = QString::fromUtf8(test.before);
        f.cursor = f.text.size();
        f.type(QString::fromUtf8(test.typed));
        const std::string name = std::string(test.highlighting) + " " + test.before + test.typed;
        ASSERT_EQ(f.engine->session().has_value(), test.opens) << name;
        if (!test.opens)
            continue;
        EXPECT_EQ(f.engine->session()->anchor(), test.anchor) << name;
        ASSERT_EQ(f.requests.size(), 1) << name;
        EXPECT_EQ(f.requests[0]->trigger, test.trigger ? std::optional(QString::fromUtf8(*test.trigger)) : std::nullopt) << name;
    }

    // In CSS "-" refreshes an open session.
    Fixture css(QStringLiteral("css"));
    css.text = QStringLiteral("a { ");
    css.cursor = 4;
    css.type(QStringLiteral("m"));
    css.type(QStringLiteral("-"));
    ASSERT_TRUE(css.engine->session());
    // The "-" joins the query instead of starting a new session behind it.
    EXPECT_EQ(css.engine->session()->query(), u"m-");
}

TEST(CompletionEngine, deletingUndoAndComposing)
{
    Fixture f(QStringLiteral("javascript"));
    f.text = QStringLiteral("wordy wor");
    // Right after the space, so the new word is anchored at 6.
    f.cursor = 6;
    f.type(QStringLiteral("w"));
    f.type(QStringLiteral("o"));
    f.backspace();
    ASSERT_TRUE(f.engine->session());
    EXPECT_EQ(f.engine->session()->query(), u"w");
    f.backspace();
    // The query is now empty, but the cursor sits exactly on the anchor, and that keeps the
    // session open. The next backspace removes the space and takes the cursor to 5.
    ASSERT_TRUE(f.engine->session());
    f.backspace();
    // Back past the anchor.
    EXPECT_FALSE(f.engine->session());

    // Text put back by undo or redo must not open a session, though the same letter typed normally
    // does.
    f.undoing = true;
    f.type(QStringLiteral("a"));
    EXPECT_FALSE(f.engine->session());
    f.undoing = false;
    f.type(QStringLiteral("b"));
    ASSERT_TRUE(f.engine->session());
    // Text still being composed by an input method closes a session that is already open.
    f.composing = true;
    f.type(QStringLiteral("c"));
    EXPECT_FALSE(f.engine->session());
}

TEST(CompletionEngine, incompleteListsAskOnEveryKeystrokeAndDropOlderReplies)
{
    Fixture f(QStringLiteral("typescript"));
    f.serverOn = true;
    f.type(QStringLiteral("a"));
    f.reply(0, {QStringLiteral("abcd"), QStringLiteral("abce")}, true);
    f.type(QStringLiteral("b"));
    f.type(QStringLiteral("c"));
    // One request for each letter, because the first list was marked incomplete. A complete list
    // would have left it at one.
    ASSERT_EQ(f.requests.size(), 3);
    EXPECT_TRUE(f.requests[1]->cancelled);
    // The reply to the older keystroke is dropped; the newer one lands.
    f.reply(1, {QStringLiteral("abcOld")});
    // The rows of the first reply stay on show, filtered by "abc", until the newest answer
    // replaces them.
    EXPECT_EQ(f.shown(), (QStringList{"abcd", "abce"}));
    f.reply(2, {QStringLiteral("abcNew"), QStringLiteral("abcz")});
    EXPECT_EQ(f.shown(), (QStringList{"abcNew", "abcz"}));

    // A reply for a closed session, or one re-anchored since, is never merged.
    Fixture g(QStringLiteral("typescript"));
    g.serverOn = true;
    g.type(QStringLiteral("a"));
    g.engine->close();
    g.reply(0, {QStringLiteral("late")});
    EXPECT_FALSE(g.engine->session());
    g.type(QStringLiteral("b"));
    // Remembered to show below that it does not change when a session starts with the server off.
    // The number alone therefore cannot tell the old reply from a current one, and the session has
    // to be compared as well.
    const qint64 generation = g.engine->generation();
    g.serverOn = false;
    g.type(QStringLiteral(" "));
    g.type(QStringLiteral("c"));
    EXPECT_EQ(g.engine->generation(), generation);
    LSPCompletionItem late;
    // Matches the current query "c", so an empty list below means the reply was dropped and not
    // merely filtered out.
    late.label = QStringLiteral("cc");
    g.requests.last()->done({late}, false);
    EXPECT_TRUE(g.engine->session()->items().isEmpty());
}

TEST(CompletionEngine, keys)
{
    Fixture f(QStringLiteral("typescript"));
    f.serverOn = true;
    f.type(QStringLiteral("i"));
    QStringList labels;
    for (int i = 0; i < 25; ++i)
        labels.append(QStringLiteral("i%1").arg(i, 2, 10, QLatin1Char('0')));
    f.reply(0, labels);
    ASSERT_TRUE(f.presenter->visible);
    f.engine->session();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(f.engine->handleKey(Qt::Key_Down));
    EXPECT_EQ(f.presenter->selection, 20);
    EXPECT_TRUE(f.engine->handleKey(Qt::Key_PageDown));
    // A page is ten rows and wraps around: 20 + 10 = 30, which is 5 in a list of 25. Page up then
    // goes from 5 back to 20.
    EXPECT_EQ(f.presenter->selection, 5);
    EXPECT_TRUE(f.engine->handleKey(Qt::Key_PageUp));
    EXPECT_EQ(f.presenter->selection, 20);
    EXPECT_TRUE(f.engine->handleKey(Qt::Key_Up));
    // A key the engine does not take leaves the session open, as the Return below still accepts a
    // row.
    EXPECT_FALSE(f.engine->handleKey(Qt::Key_A));
    EXPECT_TRUE(f.engine->handleKey(Qt::Key_Return));
    ASSERT_EQ(f.applied.size(), 1);
    EXPECT_EQ(f.applied[0].text, u"i19");
    // The typed "i" is replaced rather than added to.
    EXPECT_EQ(f.applied[0].range, (TextRange{0, 1}));
    EXPECT_EQ(f.text, u"i19");
    EXPECT_FALSE(f.engine->session());

    for (const int key : {Qt::Key_Enter, Qt::Key_Tab}) {
        Fixture g(QStringLiteral("typescript"));
        g.serverOn = true;
        g.type(QStringLiteral("i"));
        g.reply(0, {QStringLiteral("if"), QStringLiteral("in")});
        EXPECT_TRUE(g.engine->handleKey(key));
        EXPECT_EQ(g.text, u"if");
    }
    // All of these close the session, but only Escape is consumed. The others must still reach the
    // editor so that the cursor moves.
    for (const auto& [key, taken] : {std::pair{int(Qt::Key_Escape), true}, std::pair{int(Qt::Key_Left), false},
                                     std::pair{int(Qt::Key_Right), false}, std::pair{int(Qt::Key_Home), false},
                                     std::pair{int(Qt::Key_End), false}}) {
        Fixture g(QStringLiteral("typescript"));
        g.serverOn = true;
        g.type(QStringLiteral("i"));
        g.reply(0, {QStringLiteral("if"), QStringLiteral("in")});
        EXPECT_EQ(g.engine->handleKey(key), taken) << key;
        EXPECT_FALSE(g.engine->session()) << key;
        // The next Escape reaches the editor.
        EXPECT_FALSE(g.engine->handleKey(Qt::Key_Escape));
    }

    // The only row already typed in full hides the window, and Return is not taken.
    Fixture h(QStringLiteral("typescript"));
    h.serverOn = true;
    h.type(QStringLiteral("i"));
    h.type(QStringLiteral("f"));
    // Index 1, because "f" was typed before any answer had come and so caused a second request.
    h.reply(1, {QStringLiteral("if")});
    EXPECT_TRUE(h.engine->session());
    EXPECT_FALSE(h.presenter->visible);
    EXPECT_FALSE(h.engine->handleKey(Qt::Key_Return));
}

TEST(CompletionEngine, commitCharactersRangesAndSnippets)
{
    Fixture f(QStringLiteral("typescript"));
    f.serverOn = true;
    f.text = QStringLiteral("foo.");
    f.cursor = 4;
    f.type(QStringLiteral("ba"));
    LSPCompletionItem bar;
    bar.label = QStringLiteral("bar");
    bar.commitCharacters = {QStringLiteral("(")};
    LSPCompletionItem whole;
    whole.label = QStringLiteral("foo.bar2");
    // An edit that starts before the anchor (on the same line).
    whole.textEdit = TextEdit{{{0, 0}, {0, 6}}, QStringLiteral("foo.bar2")};
    f.requests[0]->done({bar, whole}, false);
    EXPECT_FALSE(f.engine->commitIfCommitCharacter(QStringLiteral(";")));
    EXPECT_TRUE(f.engine->commitIfCommitCharacter(QStringLiteral("(")));
    // Accepting puts in the row only, without the "(" itself.
    EXPECT_EQ(f.text, u"foo.bar");

    Fixture g(QStringLiteral("typescript"));
    g.serverOn = true;
    g.text = QStringLiteral("foo.");
    g.cursor = 4;
    g.type(QStringLiteral("ba"));
    g.requests[0]->done({whole}, false);
    EXPECT_TRUE(g.engine->handleKey(Qt::Key_Return));
    // The server's range wins over the anchor at 4. Replacing from the anchor would have given
    // "foo.foo.bar2".
    EXPECT_EQ(g.applied[0].range, (TextRange{0, 6}));
    EXPECT_EQ(g.text, u"foo.bar2");

    // A range from an earlier line is replaced from the anchor only.
    Fixture wide(QStringLiteral("typescript"));
    wide.serverOn = true;
    wide.text = QStringLiteral("keep\nfoo.");
    wide.cursor = 9;
    wide.type(QStringLiteral("ba"));
    LSPCompletionItem wiping;
    wiping.label = QStringLiteral("bar");
    // Taken literally, this edit would also delete "keep" and "foo.". The engine replaces only
    // from the anchor at 9.
    wiping.textEdit = TextEdit{{{0, 0}, {1, 6}}, QStringLiteral("bar")};
    wide.requests[0]->done({wiping}, false);
    EXPECT_TRUE(wide.engine->handleKey(Qt::Key_Return));
    EXPECT_EQ(wide.text, u"keep\nfoo.bar");

    // A query equal to the row's filter text: the commit character only closes.
    Fixture h(QStringLiteral("typescript"));
    h.serverOn = true;
    h.type(QStringLiteral("ba"));
    // A copy of bar keeps "(" as a commit character, so only the matching label can explain the
    // different outcome.
    LSPCompletionItem baz = bar;
    baz.label = QStringLiteral("ba");
    h.requests[0]->done({baz, bar}, false);
    EXPECT_FALSE(h.engine->commitIfCommitCharacter(QStringLiteral("(")));
    EXPECT_FALSE(h.engine->session());
    EXPECT_TRUE(h.applied.isEmpty());

    // A snippet row starts at its first field.
    Fixture s(QStringLiteral("typescript"));
    s.serverOn = true;
    s.type(QStringLiteral("fo"));
    LSPCompletionItem loop;
    loop.label = QStringLiteral("for");
    loop.insertText = QStringLiteral("for (${1:i}) {$0}");
    // The protocol's value for snippet text; without it the placeholders would be plain
    // characters.
    loop.insertTextFormat = 2;
    s.requests[0]->done({loop}, false);
    EXPECT_TRUE(s.engine->handleKey(Qt::Key_Tab));
    ASSERT_EQ(s.applied.size(), 1);
    EXPECT_EQ(s.applied[0].text, u"for (i) {}");
    // In "for (i) {}" the first field is the "i" at 5 with length 1, and the final stop is the
    // empty place at 9 between the braces.
    EXPECT_EQ(s.applied[0].fields, (QList<TextRange>{{5, 1}, {9, 0}}));
    EXPECT_EQ(s.applied[0].cursorOffset, 5);
}

TEST(CompletionEngine, documentationIsResolvedForTheSelectedRowOnly)
{
    Fixture f(QStringLiteral("typescript"));
    f.serverOn = true;
    std::function<void(std::optional<LSPCompletionItem>)> pending;
    // Set after the engine was built, which works because host() gives access to the callbacks the
    // engine itself uses. The answer is held back so that it arrives after the rows are shown.
    f.engine->host().server.resolve = [&pending](const LSPCompletionItem&, std::function<void(std::optional<LSPCompletionItem>)> done) {
        pending = std::move(done);
    };
    f.type(QStringLiteral("a"));
    f.reply(0, {QStringLiteral("ab"), QStringLiteral("ac")});
    ASSERT_TRUE(pending);
    LSPCompletionItem resolved;
    resolved.label = QStringLiteral("ab");
    resolved.documentation = QStringLiteral("**doc**");
    resolved.documentationKind = QStringLiteral("markdown");
    pending(resolved);
    ASSERT_TRUE(f.presenter->documentation);
    // Documentation is addressed by the row's id, which is 0 for the first item.
    EXPECT_EQ(f.presenter->documentation->first, 0);
    EXPECT_EQ(f.presenter->documentation->second, Suggestion::Documentation::markdown(QStringLiteral("**doc**")));
}

// An auto-import's line that the server gives only when the row is resolved goes in with the
// row; a row accepted before its answer, or after the selection moved on, goes in alone.
TEST(CompletionEngine, additionalEditsFromTheResolvedRowGoInWithIt)
{
    Fixture f(QStringLiteral("typescript"));
    f.serverOn = true;
    // Keeps each question's label with its callback, so that answers can be given in a different
    // order.
    QList<std::pair<QString, std::function<void(std::optional<LSPCompletionItem>)>>> asked;
    f.engine->host().server.resolve = [&asked](const LSPCompletionItem& item, std::function<void(std::optional<LSPCompletionItem>)> done) {
        asked.append({item.label, std::move(done)});
    };
    // An empty range at the very start of the document, so the line is inserted above everything
    // else.
    const TextEdit import{{{0, 0}, {0, 0}}, QStringLiteral("import { ab } from \"./ab\";\n")};
    const auto resolved = [&](const char* label) {
        LSPCompletionItem item;
        item.label = QString::fromLatin1(label);
        item.additionalTextEdits = {import};
        return item;
    };
    f.type(QStringLiteral("a"));
    f.reply(0, {QStringLiteral("ab"), QStringLiteral("ac")});
    // Only the selected row is resolved, not both rows of the list.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, QStringLiteral("ab"));
    asked[0].second(resolved("ab"));
    ASSERT_TRUE(f.engine->handleKey(Qt::Key_Return));
    ASSERT_EQ(f.applied.size(), 1);
    EXPECT_EQ(f.applied[0].text, QStringLiteral("ab"));
    EXPECT_EQ(f.applied[0].additional, QList<TextEdit>{import});

    // The answer for "ab" arrives after Down moved to "ac": "ac" goes in without it.
    f.type(QStringLiteral(" "));
    f.type(QStringLiteral("a"));
    f.reply(1, {QStringLiteral("ab"), QStringLiteral("ac")});
    ASSERT_EQ(asked.size(), 2);
    ASSERT_TRUE(f.engine->handleKey(Qt::Key_Down));
    // As the window reports a changed selection.
    f.presenter->onSelect(f.presenter->selection);
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[2].first, QStringLiteral("ac"));
    asked[1].second(resolved("ab"));
    ASSERT_TRUE(f.engine->handleKey(Qt::Key_Return));
    ASSERT_EQ(f.applied.size(), 2);
    EXPECT_EQ(f.applied[1].text, QStringLiteral("ac"));
    EXPECT_TRUE(f.applied[1].additional.isEmpty());
}

} // namespace

} // namespace completion_engine_tests
