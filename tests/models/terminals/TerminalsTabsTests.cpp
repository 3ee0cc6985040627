// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/terminals/TerminalsModel.h"
#include "services/platform/Preferences.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace terminals_tabs_tests {

using namespace wexly;
using Tab = TerminalsModel::Tab;

namespace {

// Members are built in the order they are declared, so the preferences must stay above the model
// that takes them. The typers made by run() hold a pointer to the fixture, which therefore must
// not be copied or moved.
struct Fixture {
    MemoryPreferences preferences;
    TerminalsModel model{QStringLiteral("/home/a/p"), preferences};
    QStringList sent;
    // A running terminal that records what reaches it; `pasteMode` stands for a program
    // that has bracketed paste on.
    void run(const QUuid& tab, bool pasteMode = false)
    {
        // The result tells the model how the text went in: true for a paste, which cannot be taken
        // back, and false for typed keys, which can.
        model.registerTyper(tab, [this, pasteMode](const QString& text) {
            const bool breaks = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
            if (breaks && pasteMode) {
                sent << QStringLiteral("[paste]") + text;
                return true;
            }
            QString keys = text;
            // The pair \r\n is replaced first so that it becomes one blank; handled one by one,
            // its two characters would give two.
            keys.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
            sent << keys.replace(QLatin1Char('\r'), QLatin1Char(' '));
            return false;
        });
    }
    QStringList titles() const
    {
        QStringList out;
        for (const Tab& t : model.tabs())
            out << t.title;
        return out;
    }
};

} // namespace

TEST(TerminalsTabs, OpenMakesTheFirstTabThenOnlyAsksForFocus)
{
    Fixture f;
    f.model.open();
    ASSERT_EQ(f.model.tabs().size(), 1);
    const Tab first = f.model.tabs().first();
    EXPECT_EQ(first.title, QStringLiteral("ターミナル 1"));
    EXPECT_FALSE(first.started || first.finished || first.exitCode || first.agent || first.command);
    EXPECT_EQ(f.model.currentID(), first.id);
    EXPECT_EQ(f.model.focusRequest(), first.id);
    EXPECT_TRUE(f.model.isOpen());

    // The first open already asked for this focus. Clearing the request makes the check below
    // prove that the second open asks again.
    f.model.setFocusRequest(std::nullopt);
    f.model.open();
    EXPECT_EQ(f.model.tabs().size(), 1);
    EXPECT_EQ(f.model.focusRequest(), first.id);
}

TEST(TerminalsTabs, SplitPicksTheLastOtherTabOrMakesOne)
{
    {
        Fixture f; // no tab: one tab, no split
        // The only tab there is becomes the current one, and a tab is not split with itself, so
        // the split stays empty.
        f.model.splitView();
        EXPECT_EQ(f.model.tabs().size(), 1);
        EXPECT_FALSE(f.model.splitID());
        EXPECT_FALSE(f.model.split());
    }
    {
        Fixture f; // one tab: a second one in the split pane
        const Tab a = f.model.newTab();
        // The new tab goes to the split pane and takes the focus, but the current tab stays where
        // it was, unlike with newTab, which makes its tab current.
        f.model.splitView();
        ASSERT_EQ(f.model.tabs().size(), 2);
        const Tab b = f.model.tabs().last();
        EXPECT_EQ(b.title, QStringLiteral("ターミナル 2"));
        EXPECT_EQ(f.model.currentID(), a.id);
        EXPECT_EQ(f.model.splitID(), b.id);
        EXPECT_EQ(f.model.focusRequest(), b.id);
        EXPECT_EQ(f.model.split(), b);
    }
    {
        Fixture f; // two tabs, the second current: the first goes beside it
        const Tab a = f.model.newTab();
        const Tab b = f.model.newTab();
        // The panel is closed here to show that splitting opens it again.
        f.model.setIsOpen(false);
        f.model.splitView();
        EXPECT_EQ(f.model.currentID(), b.id);
        EXPECT_EQ(f.model.splitID(), a.id);
        EXPECT_EQ(f.model.focusRequest(), a.id);
        EXPECT_TRUE(f.model.isOpen());
    }
}

TEST(TerminalsTabs, SelectOfTheSplitTabOnlyMovesTheFocus)
{
    Fixture f;
    const Tab a = f.model.newTab();
    const Tab b = f.model.newTab();
    const Tab c = f.model.newTab();
    // newTab left c current, so the starting state is set by hand: a in the main pane, b in the
    // split and c hidden.
    f.model.setCurrentID(a.id);
    f.model.setSplitID(b.id);
    // If this made b current, the same tab would sit in both panes. Selecting the hidden c below
    // replaces the current tab and leaves the split alone.
    f.model.select(b.id);
    EXPECT_EQ(f.model.currentID(), a.id);
    EXPECT_EQ(f.model.focusRequest(), b.id);
    f.model.select(c.id);
    EXPECT_EQ(f.model.currentID(), c.id);
    EXPECT_EQ(f.model.splitID(), b.id);
    EXPECT_EQ(f.model.focusRequest(), c.id);
    // An unknown id is still taken.
    const QUuid unknown = QUuid::createUuid();
    f.model.select(unknown);
    // The id is held although no tab has it, so callers have to expect a current id for which
    // current() finds nothing.
    EXPECT_EQ(f.model.currentID(), unknown);
    EXPECT_FALSE(f.model.current());
}

TEST(TerminalsTabs, CloseMovesCurrentAndSplitAsThePanelExpects)
{
    // The numbers are positions in creation order and keep their meaning after the close, because
    // they index the list of ids and not the tabs. With tab 0 current and tab 1 in the split,
    // closing 0 makes 1 current and empties the split. Without a split the last remaining tab
    // takes over: 1 after closing 2, and 2 after closing 0.
    struct Case {
        const char* label;
        int current;        // index of the current tab among three
        int split;          // -1 for none
        int closed;
        int currentAfter;   // -1 for none
        int splitAfter;
    } cases[] = {
        {"current while split: the split moves in", 0, 1, 0, 1, -1},
        {"current without split: the last remaining", 2, -1, 2, 1, -1},
        {"current without split, not last", 0, -1, 0, 2, -1},
        {"the split tab", 0, 2, 2, 0, -1},
        {"another tab", 0, 1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        QList<QUuid> ids;
        for (int i = 0; i < 3; ++i)
            ids << f.model.newTab().id;
        f.model.setCurrentID(ids[c.current]);
        f.model.setSplitID(c.split < 0 ? std::nullopt : std::optional(ids[c.split]));
        QList<QUuid> closedSeen;
        f.model.onClose = [&](const QUuid& id) {
            closedSeen << id;
            EXPECT_EQ(f.model.tabs().size(), 3); // called before the tab goes
        };
        f.model.close(ids[c.closed]);
        EXPECT_EQ(closedSeen, QList<QUuid>{ids[c.closed]});
        EXPECT_EQ(f.model.tabs().size(), 2);
        EXPECT_EQ(f.model.currentID(), c.currentAfter < 0 ? std::nullopt : std::optional(ids[c.currentAfter]));
        EXPECT_EQ(f.model.splitID(), c.splitAfter < 0 ? std::nullopt : std::optional(ids[c.splitAfter]));
        // Two tabs remain, so the panel stays open; it closes only with the last one.
        EXPECT_TRUE(f.model.isOpen());
    }
}

TEST(TerminalsTabs, ClosingTheLastTabClosesThePanelAndNumbersComeFromTheCount)
{
    Fixture f;
    const Tab a = f.model.newTab();
    f.model.newTab();
    f.model.close(a.id);
    // One tab is left, so the new one is numbered 1 + 1 = 2, the same as the one still there.
    // Titles can repeat, and only the id tells tabs apart.
    f.model.newTab();
    EXPECT_EQ(f.titles(), (QStringList{QStringLiteral("ターミナル 2"), QStringLiteral("ターミナル 2")}));
    for (const Tab& t : f.model.tabs())
        f.model.close(t.id);
    EXPECT_TRUE(f.model.tabs().isEmpty());
    EXPECT_FALSE(f.model.currentID());
    EXPECT_FALSE(f.model.isOpen());
    // An unknown id still reaches onClose and clears what holds it.
    const QUuid ghost = QUuid::createUuid();
    int calls = 0;
    // Set only after the real tabs are gone, so that the count covers the unknown id alone.
    f.model.onClose = [&](const QUuid&) { ++calls; };
    f.model.setCurrentID(ghost);
    f.model.close(ghost);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(f.model.currentID());
}

TEST(TerminalsTabs, TypingAndTakingBack)
{
    Fixture f;
    const Tab a = f.model.newTab();
    const Tab b = f.model.newTab();
    // Only a gets a terminal. b stays without one for the checks on a tab that runs nothing.
    f.run(a.id);
    f.model.type(QStringLiteral("abc"), a.id);
    // b was current as the newest tab, so typing into a tab also selects it and asks for its
    // focus.
    EXPECT_EQ(f.model.currentID(), a.id);
    EXPECT_EQ(f.model.focusRequest(), a.id);
    EXPECT_EQ(f.sent, QStringList{QStringLiteral("abc")});
    // Taking back needs both the exact text and the tab it was typed into. It then sends one DEL
    // per character, three for "abc", and forgets the text, which is why the second attempt below
    // fails.
    EXPECT_FALSE(f.model.retractTyped(QStringLiteral("ab"), a.id));
    EXPECT_FALSE(f.model.retractTyped(QStringLiteral("abc"), b.id));
    EXPECT_TRUE(f.model.retractTyped(QStringLiteral("abc"), a.id));
    EXPECT_EQ(f.sent.last(), QString(3, QChar(0x7f)));
    EXPECT_FALSE(f.model.retractTyped(QStringLiteral("abc"), a.id));

    // One emoji of several code points is one character.
    const QString family = QStringLiteral("👨‍👩‍👧");
    // The text is three emoji held together by two joiners, eight UTF-16 units in all. Counting
    // units would send eight DELs and erase seven characters too many.
    f.model.type(family, a.id);
    EXPECT_TRUE(f.model.retractTyped(family, a.id));
    EXPECT_EQ(f.sent.last(), QString(1, QChar(0x7f)));

    // A later typing replaces what can be taken back; an empty text is never taken back.
    f.model.type(QStringLiteral("x"), a.id);
    f.model.type(QStringLiteral("y"), a.id);
    EXPECT_FALSE(f.model.retractTyped(QStringLiteral("x"), a.id));
    f.model.type(QString(), a.id);
    EXPECT_FALSE(f.model.retractTyped(QString(), a.id));

    // A tab that runs nothing types nothing but still records the text.
    const int before = int(f.sent.size());
    f.model.type(QStringLiteral("zz"), b.id);
    EXPECT_EQ(f.sent.size(), before);
    EXPECT_EQ(f.model.lastTyped(), (TerminalsModel::Typed{b.id, QStringLiteral("zz")}));
    // There is no terminal to send the DELs to, so nothing is taken back and the record is kept.
    EXPECT_FALSE(f.model.retractTyped(QStringLiteral("zz"), b.id));
    EXPECT_TRUE(f.model.lastTyped());

    // Once the host unregisters, nothing more reaches the old terminal.
    f.model.unregisterTyper(a.id);
    f.model.type(QStringLiteral("late"), a.id);
    // The count from before the text for b still holds, since neither that text nor this one
    // reached a terminal.
    EXPECT_EQ(f.sent.size(), before);
}

TEST(TerminalsTabs, TypedTextLosesControlsAndLineBreaksNeverSubmit)
{
    // The DELs are counted on the text that reached the terminal, after the controls are gone:
    // "a\x1b[201~b" has eight characters, seven arrive and seven DELs take them back. Without its
    // ESC, "[201~" is plain text and cannot end a bracketed paste.
    struct Case {
        const char* label;
        QString text;
        bool pasteMode;
        QString reached;
        int dels; // -1: cannot be taken back
    } cases[] = {
        {"escape sequences lose their ESC", QStringLiteral("a\x1b[201~b"), false, QStringLiteral("a[201~b"), 7},
        {"C0 and DEL go, tab stays", QStringLiteral("a\x03\tb\x7f\x04"), false, QStringLiteral("a\tb"), 3},
        {"C1 controls go", QStringLiteral("x") + QChar(0x9b) + QStringLiteral("y") + QChar(0x85), false,
         QStringLiteral("xy"), 2},
        {"line breaks become blanks without paste mode", QStringLiteral("ls\r\n-l\nx\r"), false,
         QStringLiteral("ls -l x "), 8},
        {"with paste mode it goes as one paste", QStringLiteral("one\ntwo"), true,
         QStringLiteral("[paste]one\ntwo"), -1},
        {"a line without breaks is typed even in paste mode", QStringLiteral("plain"), true, QStringLiteral("plain"), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        const Tab t = f.model.newTab();
        f.run(t.id, c.pasteMode);
        f.model.type(c.text, t.id);
        ASSERT_EQ(f.sent.size(), 1);
        EXPECT_EQ(f.sent.first(), c.reached);
        // The original text is passed here and not the cleaned one, because the record is matched
        // against what the caller typed.
        EXPECT_EQ(f.model.retractTyped(c.text, t.id), c.dels >= 0);
        if (c.dels >= 0)
            EXPECT_EQ(f.sent.last(), QString(c.dels, QChar(0x7f)));
        else
            EXPECT_EQ(f.sent.size(), 1);
    }
}

TEST(TerminalsTabs, StartAndEndReportsAndTheMissingToolNotice)
{
    // The notice needs two things at once: a tab opened for an agent, and exit code 127, with
    // which a shell reports a command it could not find. The same code in a plain tab, or another
    // code in an agent's tab, gives none.
    struct Case {
        const char* label;
        std::optional<ExternalAgent> agent;
        std::optional<qint32> code;
        std::optional<QString> notice;
    } cases[] = {
        {"claude not found", ExternalAgent::claudeCode, 127,
         QStringLiteral("Claude Code が見つかりません。ターミナルで `npm i -g @anthropic-ai/claude-code` "
                        "などで入れてから、もう一度開いてください")},
        {"codex not found", ExternalAgent::codex, 127,
         QStringLiteral("Codex が見つかりません。ターミナルで `npm i -g @openai/codex` "
                        "などで入れてから、もう一度開いてください")},
        {"plain tab", std::nullopt, 127, std::nullopt},
        {"other code", ExternalAgent::codex, 1, std::nullopt},
        {"no code", ExternalAgent::codex, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Fixture f;
        const Tab t = f.model.newTab(std::nullopt, QStringLiteral("run"), {}, c.agent);
        f.model.started(t.id);
        EXPECT_TRUE(f.model.tabs().first().started);
        f.model.finished(t.id, c.code);
        EXPECT_TRUE(f.model.tabs().first().finished);
        // An end without a code is kept as no code, so a finished tab may have an empty exitCode.
        EXPECT_EQ(f.model.tabs().first().exitCode, c.code);
        EXPECT_EQ(f.model.notice(), c.notice);
        // A finished tab is not closed by itself; it stays in the list.
        EXPECT_EQ(f.model.tabs().size(), 1);
    }
    Fixture f;
    f.model.newTab();
    // This is a copy of the list, so the comparison below covers the full state of the tab.
    // Reports for an id that no tab has must leave it untouched.
    const auto before = f.model.tabs();
    f.model.started(QUuid::createUuid());
    f.model.finished(QUuid::createUuid(), 127);
    EXPECT_EQ(f.model.tabs(), before);
}

} // namespace terminals_tabs_tests
