// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/CommentState.h"

namespace wexly {

namespace {

// Sets a field and emits its change signal, but only when the value differs, so setting the same
// value again notifies nobody. The field is written before the signal, so directly connected slots
// already read the new value.
template <typename T>
void assignComment(CommentState& state, T& field, const T& value, void (CommentState::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(state.*changed)();
}

} // namespace

CommentState::CommentState(QObject* parent) : QObject(parent) {}

CommentState::~CommentState() = default;

void CommentState::setOpenCommentID(const std::optional<QUuid>& value)
{
    // Written out instead of using assignComment, which does not report whether anything changed:
    // the card offset may be reset only on a real change, or setting the same comment again would
    // move the card back.
    if (m_openCommentID == value)
        return;
    m_openCommentID = value;
    emit openCommentIDChanged();
    // Runs after openCommentIDChanged, so a directly connected slot still sees the previous
    // offset; commentCardOffsetChanged follows only if the offset was not already the default.
    setCommentCardOffset({});
}
void CommentState::setCommentDraft(const std::optional<CommentDraft>& value)
{
    if (m_commentDraft == value)
        return;
    m_commentDraft = value;
    emit commentDraftChanged();
    // A new, edited or removed draft also puts the card back to its default offset.
    setCommentCardOffset({});
}
void CommentState::setShowResolvedComments(bool value)
{
    assignComment(*this, m_showResolvedComments, value, &CommentState::showResolvedCommentsChanged);
}
void CommentState::setHoveredCommentID(const std::optional<QUuid>& value)
{
    assignComment(*this, m_hoveredCommentID, value, &CommentState::hoveredCommentIDChanged);
}
void CommentState::setAnsweringComments(const IdSet& value)
{
    assignComment(*this, m_answeringComments, value, &CommentState::answeringCommentsChanged);
}
void CommentState::setCommentAIErrors(const IdMap<QString>& value)
{
    assignComment(*this, m_commentAIErrors, value, &CommentState::commentAIErrorsChanged);
}
void CommentState::setCommentCardOffset(Size value)
{
    assignComment(*this, m_commentCardOffset, value, &CommentState::commentCardOffsetChanged);
}
void CommentState::setSeenComments(const IdMap<Date>& value)
{
    assignComment(*this, m_seenComments, value, &CommentState::seenCommentsChanged);
}
void CommentState::setCommentTyping(bool value)
{
    assignComment(*this, m_commentTyping, value, &CommentState::commentTypingChanged);
}

} // namespace wexly
