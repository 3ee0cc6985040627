// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/git/GitError.h"

#include "services/localization/UIText.h"

#include <QtCore/QStringList>

#include <array>
#include <optional>

namespace wexly {

namespace {

// Looks git's text up in the table and returns the localized sentence of the matching row, or
// nullopt. from() uses that to ask whether standard error explains the failure by itself, and
// humanize() to know when to fall back to git's own first line.
std::optional<QString> knownMessage(const QString& text)
{
    // Unused phrase slots hold nullptr, which the loop skips. A phrase has to be written in
    // lowercase, because it is compared with lowered text: "CONFLICT (content)" meets the
    // "conflict" row only that way.
    struct Row {
        std::array<const char*, 4> phrases;
        const char* message;
    };
    // Tested in this order on the lowercased text: the first row with any phrase wins.
    static const Row rows[] = {
        {{"could not read username", "authentication failed", "permission denied (publickey)", "terminal prompts disabled"},
         "認証できませんでした。ターミナルで一度 git push などをして、認証を済ませてください。"},
        {{"no upstream branch", "has no upstream", nullptr, nullptr}, "リモートの追跡ブランチがありません。"},
        {{"non-fast-forward", "fetch first", "rejected", nullptr}, "リモートに新しい変更があります。先にプルしてください。"},
        {{"would be overwritten", nullptr, nullptr, nullptr},
         "まだコミットしていない変更が上書きされるので、止めました。先にコミットするかスタッシュしてください。"},
        {{"conflict", nullptr, nullptr, nullptr}, "ぶつかりがあります。ぶつかったファイルを直してから続けてください。"},
        {{"nothing to commit", "no changes added to commit", nullptr, nullptr}, "コミットする変更がありません。"},
        {{"please tell me who you are", "author identity unknown", nullptr, nullptr},
         "コミットする人の名前とメールが git に設定されていません（git config --global user.name / user.email）。"},
        {{"could not resolve host", "unable to access", nullptr, nullptr}, "リモートに接続できませんでした。"},
        {{"a branch named", nullptr, nullptr, nullptr}, "同じ名前のブランチがあります。"},
    };
    const QString lower = text.toLower();
    for (const Row& row : rows) {
        for (const char* phrase : row.phrases) {
            if (phrase && lower.contains(QLatin1String(phrase)))
                return UIText::l(QString::fromUtf8(row.message));
        }
    }
    return std::nullopt;
}

} // namespace

GitError GitError::from(const GitOutput& output)
{
    // Trimmed before the test below, so an error made of line ends alone counts as empty.
    const QString error = output.error.trimmed();
    const QString out = QString::fromUtf8(output.data).trimmed();
    // A pull tells its conflicts on standard output, under the fetch's lines on standard error.
    if (!error.isEmpty() && out.contains(QLatin1String("CONFLICT (")) && !knownMessage(error))
        return {humanize(out), out + u'\n' + error};
    // Standard output stands in when standard error is empty: git commit prints "nothing to
    // commit" there.
    const QString detail = error.isEmpty() ? out : error;
    return {humanize(detail), detail};
}

QString GitError::humanize(const QString& text)
{
    if (const std::optional<QString> known = knownMessage(text))
        return *known;
    // Blank lines are dropped first, so "\n\nfatal: bad object" still yields "bad object".
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return UIText::l(QStringLiteral("git が失敗しました。"));
    QString first = lines.first();
    first.remove(QStringLiteral("fatal: "));
    first.remove(QStringLiteral("error: "));
    return first;
}

} // namespace wexly
