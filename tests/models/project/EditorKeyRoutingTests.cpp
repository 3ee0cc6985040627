// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/EditorKeyRouting.h"

#include <gtest/gtest.h>

#include <vector>

namespace editor_key_routing_tests {

using namespace wexly;
using Key = EditorKeyPress::Key;

// The popups and the field session as state, and every handler writing what it was asked.
struct Features {
    // The first three flags are open state that handlers clear, so one instance can take several
    // keys in a row.
    bool completion = false;
    bool signature = false;
    bool fields = false;
    // This flag and the two after it are only answers: the matching handler returns the flag
    // unchanged, so a test decides whether that step takes the key.
    bool nextField = false;
    bool emmet = false;
    bool tagSplit = false;
    // Kept in call order, because the tests compare the sequence as well as the presence of calls.
    // The two visibility queries record nothing, so asking them never disturbs a comparison.
    std::vector<QString> calls;

    // The lambdas capture this, so the Features object must stay alive and in place while the
    // handlers are in use. Each call builds a new set over the same state, which is why a test may
    // call it again for every key.
    EditorKeyHandlers handlers()
    {
        EditorKeyHandlers h;
        h.completionVisible = [this] { return completion; };
        h.signatureShown = [this] { return signature; };
        h.completionKey = [this](Key key) {
            calls.push_back(QStringLiteral("completionKey"));
            if (key == Key::escape) {
                completion = false;
                return true;
            }
            // Any key but Escape is declined, which lets routing go on to the commit character.
            return false;
        };
        h.commitCharacter = [this](const QString& text) {
            calls.push_back("commit " + text);
            return text == u".";
        };
        h.closeCompletion = [this] {
            calls.push_back(QStringLiteral("closeCompletion"));
            completion = false;
        };
        // The two requests return nothing, so when a test sees true for them, that result is the
        // router's own.
        h.requestSignature = [this] { calls.push_back(QStringLiteral("requestSignature")); };
        h.requestCompletion = [this] { calls.push_back(QStringLiteral("requestCompletion")); };
        h.hideSignature = [this] {
            calls.push_back(QStringLiteral("hideSignature"));
            signature = false;
        };
        h.autoCloseTagLater = [this] { calls.push_back(QStringLiteral("autoCloseTag")); };
        h.jumpToField = [this](bool backwards) {
            calls.push_back(backwards ? QStringLiteral("previousField") : QStringLiteral("nextField"));
            return nextField;
        };
        h.splitTagPair = [this] {
            calls.push_back(QStringLiteral("splitTag"));
            return tagSplit;
        };
        h.endFieldSession = [this] {
            calls.push_back(QStringLiteral("endField"));
            // Returns the old value while clearing it: true for the key that ends the session,
            // false from then on.
            return std::exchange(fields, false);
        };
        h.expandEmmet = [this] {
            calls.push_back(QStringLiteral("emmet"));
            return emmet;
        };
        return h;
    }
};

// Leaves composing at its default; a test that needs it sets the field itself.
EditorKeyPress press(Key key, QString text = {}, bool shift = false, bool control = false, bool alt = false)
{
    EditorKeyPress p;
    p.key = key;
    p.text = std::move(text);
    p.shift = shift;
    p.control = control;
    p.alt = alt;
    return p;
}

TEST(EditorKeyRouting, SuccessiveEscapesCloseCompletionThenSignatureThenEndTheFieldsThenReachTheView)
{
    Features f;
    // All three are open, and each Escape may end only one. If the first also hid the signature,
    // the second would end the fields and the third would return false, failing its check.
    f.completion = f.signature = f.fields = true;
    const EditorKeyPress escape = press(Key::escape, QStringLiteral("\x1b"));
    EXPECT_TRUE(EditorKeyRouting::route(escape, f.handlers()));
    EXPECT_FALSE(f.completion);
    EXPECT_TRUE(EditorKeyRouting::route(escape, f.handlers()));
    EXPECT_FALSE(f.signature);
    EXPECT_TRUE(EditorKeyRouting::route(escape, f.handlers()));
    EXPECT_FALSE(f.fields);
    EXPECT_FALSE(EditorKeyRouting::route(escape, f.handlers()));
}

TEST(EditorKeyRouting, WhileComposingEveryKeyClosesCompletionAndGoesToTheView)
{
    for (const Key key : {Key::tab, Key::returnKey, Key::escape, Key::space, Key::other}) {
        Features f;
        // Features that could claim one of these keys are switched on, so a key that slips past
        // the composing check leaves an extra entry in calls.
        f.completion = f.signature = f.fields = f.nextField = f.tagSplit = true;
        EditorKeyPress p = press(key, QStringLiteral("a"));
        p.composing = true;
        EXPECT_FALSE(EditorKeyRouting::route(p, f.handlers()));
        EXPECT_EQ(f.calls, std::vector<QString>{QStringLiteral("closeCompletion")});
    }
}

TEST(EditorKeyRouting, GreaterThanClosesTagsWithShiftOrNothingButNotWithAlt)
{
    struct Row {
        bool shift;
        bool control;
        bool alt;
        bool closes;
    };
    for (const Row& row : {Row{false, false, false, true}, Row{true, false, false, true}, Row{false, false, true, false},
                           Row{true, true, false, false}}) {
        Features f;
        // False in every row: the character still goes to the view, even when a tag is to be
        // closed.
        EXPECT_FALSE(EditorKeyRouting::route(press(Key::other, QStringLiteral(">"), row.shift, row.control, row.alt),
                                             f.handlers()));
        // Only the last call counts, and the empty check must come first because back() needs an
        // element.
        EXPECT_EQ(!f.calls.empty() && f.calls.back() == u"autoCloseTag", row.closes) << row.shift << row.alt;
    }
}

TEST(EditorKeyRouting, ControlShiftSpaceAsksForSignaturesAndOtherControlShiftKeysPass)
{
    Features f;
    EXPECT_TRUE(EditorKeyRouting::route(press(Key::space, QStringLiteral(" "), true, true), f.handlers()));
    EXPECT_EQ(f.calls, std::vector<QString>{QStringLiteral("requestSignature")});
    f.calls.clear();
    EXPECT_FALSE(EditorKeyRouting::route(press(Key::other, QStringLiteral("K"), true, true), f.handlers()));
    EXPECT_TRUE(f.calls.empty());
    // Calls is still empty from the check above, so the next comparison sees this key alone.
    EXPECT_TRUE(EditorKeyRouting::route(press(Key::space, QStringLiteral(" "), false, true), f.handlers()));
    EXPECT_EQ(f.calls, std::vector<QString>{QStringLiteral("requestCompletion")});
}

TEST(EditorKeyRouting, TabTriesTheFieldsThenEmmetAndPassesWhenNeitherTakesIt)
{
    Features f;
    EXPECT_FALSE(EditorKeyRouting::route(press(Key::tab, QStringLiteral("\t")), f.handlers()));
    EXPECT_EQ(f.calls, (std::vector<QString>{QStringLiteral("nextField"), QStringLiteral("emmet")}));
    f.emmet = true;
    EXPECT_TRUE(EditorKeyRouting::route(press(Key::tab, QStringLiteral("\t")), f.handlers()));
    f.calls.clear();
    f.nextField = true;
    // Emmet is still true from the step above, yet only previousField is recorded: a jump that
    // succeeds ends the routing.
    EXPECT_TRUE(EditorKeyRouting::route(press(Key::tab, QStringLiteral("\t"), true), f.handlers()));
    EXPECT_EQ(f.calls, std::vector<QString>{QStringLiteral("previousField")});
}

TEST(EditorKeyRouting, TheCompletionPopupTakesItsKeysAndLetsCommitCharactersThrough)
{
    Features f;
    f.completion = true;
    // The commit handler returns true for the dot, but the route is still false, so the view types
    // the dot after the commit.
    EXPECT_FALSE(EditorKeyRouting::route(press(Key::other, QStringLiteral(".")), f.handlers()));
    EXPECT_EQ(f.calls, (std::vector<QString>{QStringLiteral("completionKey"), QStringLiteral("commit .")}));
    // With the popup open, Ctrl+Shift+Space still reaches signature help.
    f.calls.clear();
    EXPECT_TRUE(EditorKeyRouting::route(press(Key::space, QStringLiteral(" "), true, true), f.handlers()));
    EXPECT_EQ(f.calls.back(), u"requestSignature");
}

TEST(EditorKeyRouting, WithoutHandlersNothingIsSwallowed)
{
    // No handler is set, so routing must manage without each one and leave these unmodified keys
    // to the view.
    const EditorKeyHandlers none;
    for (const Key key : {Key::tab, Key::returnKey, Key::escape, Key::space, Key::other})
        EXPECT_FALSE(EditorKeyRouting::route(press(key, QStringLiteral("x")), none));
    // The two requests are swallowed even before their features arrive: the view types nothing.
    EXPECT_TRUE(EditorKeyRouting::route(press(Key::space, QStringLiteral(" "), false, true), none));
}

} // namespace editor_key_routing_tests
