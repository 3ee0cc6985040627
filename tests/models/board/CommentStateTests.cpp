// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/CommentState.h"

#include "models/board/ObservedFieldSupport.h"

#include <gtest/gtest.h>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace comment_state_tests {

using namespace wexly;

namespace {

using ObservedField = observed_test::ObservedField<CommentState>;

// Each row has the field's name, its signal, a write of the value it already holds, and a write of
// another value. That other value must differ from what a new CommentState holds, or the second
// write would be no change at all. A new observed field needs a row here to be covered.
QList<ObservedField> observedFields()
{
    using M = CommentState;
    const QUuid a = QUuid::fromString(QStringLiteral("{a0000000-0000-4000-8000-000000000001}"));
    // Reads the field through its getter and writes the result straight back through its setter.
    // The pointers are captured by copy, because the returned function is called after this one
    // has ended.
    const auto same = [](auto getter, auto setter) {
        return [=](M& m) { (m.*setter)((m.*getter)()); };
    };
    CommentState::CommentDraft draft;
    draft.point = {3, 4};
    return {
        {"openCommentID", &M::openCommentIDChanged, same(&M::openCommentID, &M::setOpenCommentID),
         [=](M& m) { m.setOpenCommentID(a); }},
        {"commentDraft", &M::commentDraftChanged, same(&M::commentDraft, &M::setCommentDraft),
         [=](M& m) { m.setCommentDraft(draft); }},
        {"showResolvedComments", &M::showResolvedCommentsChanged,
         same(&M::showResolvedComments, &M::setShowResolvedComments), [](M& m) { m.setShowResolvedComments(true); }},
        {"hoveredCommentID", &M::hoveredCommentIDChanged, same(&M::hoveredCommentID, &M::setHoveredCommentID),
         [=](M& m) { m.setHoveredCommentID(a); }},
        {"answeringComments", &M::answeringCommentsChanged, same(&M::answeringComments, &M::setAnsweringComments),
         [=](M& m) { m.setAnsweringComments({a}); }},
        {"commentAIErrors", &M::commentAIErrorsChanged, same(&M::commentAIErrors, &M::setCommentAIErrors),
         [=](M& m) { m.setCommentAIErrors({{a, QStringLiteral("失敗")}}); }},
        {"commentCardOffset", &M::commentCardOffsetChanged, same(&M::commentCardOffset, &M::setCommentCardOffset),
         [](M& m) { m.setCommentCardOffset({5, 6}); }},
        {"seenComments", &M::seenCommentsChanged, same(&M::seenComments, &M::setSeenComments),
         [=](M& m) { m.setSeenComments({{a, Date{1}}}); }},
        {"commentTyping", &M::commentTypingChanged, same(&M::commentTyping, &M::setCommentTyping),
         [](M& m) { m.setCommentTyping(true); }},
    };
}

TEST(CommentStateObservation, AnEqualValueSignalsNothingAndAnotherSignalsOnce)
{
    for (const ObservedField& field : observedFields()) {
        // A new state for each field, so a value written for one row cannot make the next row's
        // write an equal one.
        CommentState comments;
        observed_test::expectSignalsOnlyRealChanges(comments, field);
    }
}

TEST(CommentStateObservation, OpeningAnotherThreadOrChangingTheDraftPutsTheCardBack)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    using S = CommentState;
    S::CommentDraft draft;
    draft.point = {10, 20};
    S::CommentDraft moved = draft;
    moved.point = {11, 20};
    // Covers both values that decide where the card belongs, the open thread and the draft. Each
    // is changed, cleared and written again unchanged; the moved draft differs by a single point
    // in x.
    const struct {
        const char* name;
        std::function<void(S&)> prepare;
        std::function<void(S&)> change;
        bool resets;
    } cases[] = {
        {"another thread", [=](S& m) { m.setOpenCommentID(a); }, [=](S& m) { m.setOpenCommentID(b); }, true},
        {"the same thread", [=](S& m) { m.setOpenCommentID(a); }, [=](S& m) { m.setOpenCommentID(a); }, false},
        {"a thread closed", [=](S& m) { m.setOpenCommentID(a); }, [](S& m) { m.setOpenCommentID({}); }, true},
        {"a draft moved", [=](S& m) { m.setCommentDraft(draft); }, [=](S& m) { m.setCommentDraft(moved); }, true},
        {"a draft dropped", [=](S& m) { m.setCommentDraft(draft); }, [](S& m) { m.setCommentDraft({}); }, true},
        {"the same draft", [=](S& m) { m.setCommentDraft(draft); }, [=](S& m) { m.setCommentDraft(draft); }, false},
    };
    for (const auto& c : cases) {
        CommentState comments;
        c.prepare(comments);
        // Set after the preparation, since opening the thread or setting the draft is itself a
        // change and would put the card back before the step under test.
        comments.setCommentCardOffset({40, -12});
        c.change(comments);
        // An empty Size is the card back in its place. When an equal value is written, the offset
        // the user dragged it to must survive.
        EXPECT_EQ(comments.commentCardOffset(), c.resets ? Size{} : (Size{40, -12})) << c.name;
    }
}

} // namespace

} // namespace comment_state_tests
