// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the source-control page says, as pure functions of the model's state: the commit
// button's title and readiness, the hint under it, the two confirmations, the sync label, the
// banner to show and the marks of each change kind. The page and its tests read them here.

#include "models/git/SourceControlModel.h"
#include "domain/content/ThemeColor.h"
#include "models/settings/SCMListStyle.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly {



namespace ScmTexts {

using Change = GitRepository::Change;
using Inclusion = SourceControlModel::Item::Inclusion;

// The model's values the commit area reads.
struct CommitState {
    GitRepository::Status status;
    QList<SourceControlModel::Item> items;
    QString message;
    bool amend = false;
    std::optional<QString> busy;
    bool canCommit = false;
    SCMListStyle style = SCMListStyle::checkboxes;
};

bool commitsAll(const CommitState& state);
bool commitEnabled(const CommitState& state);
QString commitTitle(const CommitState& state);
std::optional<QString> commitHint(const CommitState& state);
QString messagePlaceholder(bool amend);

QString discardMessage(const std::optional<QList<Change>>& pending);
QString pushMessage(const std::optional<GitRepository::Status>& status);

// The sync button's texts in order ("↓3", "↑2", or "同期"; "公開" without an upstream).
QStringList syncTexts(const GitRepository::Status& status);
QString syncHelp(const GitRepository::Status& status);

enum class Banner { none, error, progress, done };
Banner banner(const std::optional<GitError>& error, const std::optional<QString>& busy,
              const std::optional<QString>& done);
// The error's detail when it adds something, cut after four lines.
std::optional<QString> errorDetail(const GitError& error);

Inclusion overall(const QList<SourceControlModel::Item>& items);
QString includeHelp(Inclusion inclusion);

QString kindLetter(Change::Kind kind);
QString kindHelp(Change::Kind kind);
const ThemeColor& kindColor(Change::Kind kind);
// A row's tooltip: the old path of a rename, else the path.
QString rowHelp(const Change& change);

// Text from git or files made safe to draw: control characters become U+FFFD and the whole is
// isolated so that a right-to-left override cannot reorder what follows it.
QString plain(const QString& text);
// The same for git's messages, whose tabs indent (drawn as spaces) and whose lines may end in CR.
QString plainMessage(const QString& text);

} // namespace ScmTexts
} // namespace wexly
