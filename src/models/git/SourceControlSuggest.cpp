// SPDX-License-Identifier: GPL-3.0-or-later
// The commit message the AI proposes from the diff about to be committed, streamed into the
// message field.
#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "services/ai/ModelProvider.h"
#include "services/ai/ProviderErrorText.h"
#include "services/localization/UIText.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>

namespace wexly {

// Gets a proposed commit message from a model and streams it into the message field.
// suggestMessage() checks that there are changes and a provider, waits for the index queue, and
// picks the staged or the working diff; streamSuggestion() sends it with recent subjects as a
// style guide. Every piece of text that arrives is added to what came before, cleaned as a whole
// and shown through setMessage(). m_suggesting stays set from the accepted request until the
// stream ends, so a second request in between does nothing but call its callback.
QString SourceControlModel::commitSystemPrompt(const QStringList& recentSubjects)
{
    QString prompt = QStringLiteral(
        "You write a git commit message for the staged diff the user sends.\n"
        "- First line: a concise summary of what changed and why (72 characters or fewer).\n"
        "- If useful, add a blank line and a short body with the key points. No filler.\n"
        "- Match the language and style of the recent commit subjects below (if they are Japanese, write in Japanese).\n"
        "- Output only the commit message. No code fences, no quotes, no explanation.");
    if (recentSubjects.isEmpty())
        return prompt;
    QStringList lines;
    for (const QString& subject : recentSubjects)
        lines << QStringLiteral("- ") + subject;
    return prompt + QStringLiteral("\n\nRecent commit subjects:\n") + lines.join(u'\n');
}

// Removes a code fence the model may add despite the prompt: "```text\nFix typo\n```" becomes "Fix
// typo". It also runs on half-received text: an opening fence line alone gives an empty string.
QString SourceControlModel::cleanSuggestion(const QString& text)
{
    QString out = text.trimmed();
    if (out.startsWith(QStringLiteral("```"))) {
        QStringList lines = out.split(u'\n');
        lines.removeFirst();
        out = lines.join(u'\n');
        if (out.endsWith(QStringLiteral("```")))
            out.chop(3);
    }
    return out.trimmed();
}

bool SourceControlModel::aiExcluded(const QString& path) const { return excludedFromAI && excludedFromAI(path); }

void SourceControlModel::suggestMessage(Finished finished)
{
    // Every exit below can then call finished() without testing it.
    if (!finished)
        finished = [] {};
    const std::optional<GitRepository> repo = repository();
    if (!repo || m_suggesting || !m_status || !m_status->hasChanges())
        return finished();
    const std::optional<ProviderChoice> choice = suggestProvider ? suggestProvider() : std::nullopt;
    if (!choice || !choice->provider) {
        setError(GitError{missingProviderNotice ? missingProviderNotice() : QString(), {}});
        return finished();
    }
    setSuggesting(true);
    const QPointer<SourceControlModel> self(this);
    const GitRepository::Status before = *m_status;
    const ProviderChoice chosen = *choice;
    // Include boxes and hunk toggles may still be queued; without this wait the diff could miss
    // what the user just chose.
    settleIndex([self, before, chosen, finished] {
        if (!self)
            return;
        // The status may have been refreshed during the wait, so the newer one decides; the copy
        // serves when there is none now.
        const GitRepository::Status status = self->m_status.value_or(before);
        const std::optional<GitRepository> r = self->repository();
        if (!r) {
            self->setSuggesting(false);
            return finished();
        }
        const GitRepository::PathFilter excluded = [self](const QString& path) { return self && self->aiExcluded(path); };
        const auto send = [self, chosen, finished](const QString& diff) {
            if (self)
                self->streamSuggestion(chosen, diff, finished);
        };
        // Staged changes win: with one file staged and three not, the message describes just the
        // staged one.
        if (!status.staged.isEmpty())
            return r->stagedDiff(suggestionDiffLimit, excluded, self, send);
        // A plain git diff leaves untracked files out, so their paths are handed over by name.
        QStringList untracked;
        for (const Change& change : status.unstaged) {
            if (change.kind == Change::Kind::untracked)
                untracked << change.path;
        }
        r->workingDiff(untracked, status.noCommits, suggestionDiffLimit, excluded, self, send);
    });
}

void SourceControlModel::streamSuggestion(const ProviderChoice& choice, const QString& diff, Finished finished)
{
    QStringList subjects;
    // At most ten subjects; mid() copes with a shorter or empty history.
    for (const GitRepository::Commit& commit : m_commits.mid(0, 10))
        subjects << commit.subject;
    ModelRequest request;
    request.model = choice.model;
    request.system = commitSystemPrompt(subjects);
    request.turns = {ChatTurn{ChatRole::user, {ContentBlock::text(diff)}}};
    request.maxTokens = 600;
    request.purpose = QStringLiteral("commit");
    request.effort = std::nullopt;
    request.cacheable = true;

    m_suggestion = choice.provider->stream(request);
    auto accumulated = std::make_shared<QString>();
    ModelStream* stream = m_suggestion.get();
    connect(stream, &ModelStream::arrived, this, [this, accumulated](const ModelEvent& event) {
        if (const auto* delta = event.as<ModelEvent::TextDelta>()) {
            *accumulated += delta->text;
            setMessage(cleanSuggestion(*accumulated));
        }
    });
    // When the stream fails, the text received so far stays in the field and the error is shown
    // beside it.
    connect(stream, &ModelStream::ended, this, [this, accumulated, finished](const StreamEnd& end) {
        if (end.kind == StreamEnd::Kind::finished)
            setMessage(cleanSuggestion(*accumulated));
        else
            setError(GitError{UIText::l(QStringLiteral("案を作れませんでした：%@"), {errorDescription(end)}), {}});
        setSuggesting(false);
        // This runs inside a signal of the stream itself, so the object is released and deleted
        // later from the event loop; deleting it here would destroy the sender in mid-emit.
        if (m_suggestion)
            m_suggestion.release()->deleteLater();
        finished();
    });
}

} // namespace wexly
