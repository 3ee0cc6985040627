// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/comments/BoardComment.h"
#include "domain/core/Date.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

// The comment state of one board beyond its threads: the thread open or being written, the
// card's offset, what the pointer hovers, which threads the AI is answering and what the
// person has seen. Owned by its board model. Observed fields signal only real changes.
class CommentState final : public QObject {
    Q_OBJECT
public:
    // A thread being written, before it is posted.
    struct CommentDraft {
        Point point;
        std::optional<QUuid> target;
        QList<QUuid> additionalTargets;
        CommentIntent intent = CommentIntent::comment;
        friend bool operator==(const CommentDraft&, const CommentDraft&) = default;
    };

    explicit CommentState(QObject* parent = nullptr);
    ~CommentState() override;

    const std::optional<QUuid>& openCommentID() const { return m_openCommentID; }
    void setOpenCommentID(const std::optional<QUuid>& value); // a change resets commentCardOffset
    const std::optional<CommentDraft>& commentDraft() const { return m_commentDraft; }
    void setCommentDraft(const std::optional<CommentDraft>& value); // a change resets commentCardOffset
    bool showResolvedComments() const { return m_showResolvedComments; }
    void setShowResolvedComments(bool value);
    const std::optional<QUuid>& hoveredCommentID() const { return m_hoveredCommentID; }
    void setHoveredCommentID(const std::optional<QUuid>& value);
    const IdSet& answeringComments() const { return m_answeringComments; }
    void setAnsweringComments(const IdSet& value);
    const IdMap<QString>& commentAIErrors() const { return m_commentAIErrors; }
    void setCommentAIErrors(const IdMap<QString>& value);
    Size commentCardOffset() const { return m_commentCardOffset; }
    void setCommentCardOffset(Size value);
    const IdMap<Date>& seenComments() const { return m_seenComments; }
    void setSeenComments(const IdMap<Date>& value);
    bool commentTyping() const { return m_commentTyping; }
    void setCommentTyping(bool value);

signals:
    void openCommentIDChanged();
    void commentDraftChanged();
    void showResolvedCommentsChanged();
    void hoveredCommentIDChanged();
    void answeringCommentsChanged();
    void commentAIErrorsChanged();
    void commentCardOffsetChanged();
    void seenCommentsChanged();
    void commentTypingChanged();

private:
    std::optional<QUuid> m_openCommentID;
    std::optional<CommentDraft> m_commentDraft;
    bool m_showResolvedComments = false;
    std::optional<QUuid> m_hoveredCommentID;
    IdSet m_answeringComments;
    IdMap<QString> m_commentAIErrors;
    Size m_commentCardOffset;
    IdMap<Date> m_seenComments;
    bool m_commentTyping = false;
};

} // namespace wexly
