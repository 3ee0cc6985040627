// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scm/ScmTexts.h"
#include "domain/core/TextControls.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"

#include <QtCore/QSet>

#include <algorithm>

namespace wexly::ScmTexts {

namespace {

// Turns source-control state into the words, colours and choices the page shows, without keeping
// state of its own. The commit functions share one test for the case where nothing is staged and a
// commit would take the whole set of changes, so title, readiness and hint agree with what the
// button does. The banner and inclusion functions reduce several values to one by a fixed order of
// precedence. Text that comes from git or from file names passes through the two plain-text
// functions at the end before it is joined into a sentence.
bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// A path listed more than once counts once, so the commit title counts files and not entries.
int distinctPaths(const QList<Change>& changes)
{
    QSet<QString> paths;
    for (const Change& change : changes)
        paths.insert(change.path);
    return int(paths.size());
}

} // namespace

// Amending is excluded because an amend with nothing staged is a commit in its own right and must
// not sweep in the unstaged changes.
bool commitsAll(const CommitState& state)
{
    return state.status.staged.isEmpty() && !state.status.unstaged.isEmpty() && !state.amend;
}

// A busy value blocks the commit even when its text is empty. With nothing staged the button still
// works, provided there are unstaged changes to take in.
bool commitEnabled(const CommitState& state)
{
    if (state.busy || blank(state.message))
        return false;
    return state.canCommit || commitsAll(state);
}

// Amending decides the title before the list style is looked at. In the checkbox style the title
// carries a number: four unstaged changes with nothing staged give 4, while entries for two staged
// paths give 2. When no count applies, the plain title at the end is used.
QString commitTitle(const CommitState& state)
{
    if (state.amend)
        return UIText::l(QStringLiteral("直前のコミットを直す"));
    const bool all = commitsAll(state);
    if (state.style == SCMListStyle::stagedSections)
        return all ? UIText::l(QStringLiteral("すべてステージしてコミット")) : UIText::l(QStringLiteral("コミット"));
    if (all)
        return UIText::l(QStringLiteral("すべてコミット（%1 件）")).arg(state.status.unstaged.size());
    if (const int staged = distinctPaths(state.status.staged); staged >= 1)
        return UIText::l(QStringLiteral("%1 件をコミット")).arg(staged);
    return UIText::l(QStringLiteral("コミット"));
}

// The first case that fits wins, so a blank message is asked for before anything is said about
// which files go in. In the last case a partly included file counts as left behind too: of five
// items with three included, one partly and one excluded, the hint says 2.
std::optional<QString> commitHint(const CommitState& state)
{
    if (state.amend || !state.status.hasChanges())
        return std::nullopt;
    if (blank(state.message))
        return UIText::l(QStringLiteral("何を変えたかを一行で書くと、コミットできます"));
    if (state.style == SCMListStyle::stagedSections)
        return std::nullopt;
    if (commitsAll(state))
        return UIText::l(QStringLiteral("チェックしていないので、すべての変更が入ります"));
    const auto left = std::count_if(state.items.cbegin(), state.items.cend(), [](const SourceControlModel::Item& item) {
        return item.inclusion != Inclusion::included;
    });
    if (left >= 1)
        return UIText::l(QStringLiteral("チェックしていない %1 件は、このまま残ります")).arg(left);
    return std::nullopt;
}

QString messagePlaceholder(bool amend)
{
    return amend ? UIText::l(QStringLiteral("直前のコミットのメッセージ")) : UIText::l(QStringLiteral("何を変えたか（Ctrl+Return でコミット）"));
}

// Up to three names are listed and the rest are counted: five files give three names and a
// remainder of 2, while exactly three give no remainder.
QString discardMessage(const std::optional<QList<Change>>& pending)
{
    if (!pending)
        return {};
    QStringList names;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, pending->size()); ++i)
        names << plain(pending->at(i).fileName());
    QString joined = names.join(UIText::l(QStringLiteral("、")));
    if (pending->size() > 3)
        joined = UIText::l(QStringLiteral("%@ ほか %lld 件"), {joined, qint64(pending->size() - 3)});
    const bool untracked = std::any_of(pending->cbegin(), pending->cend(),
                                       [](const Change& change) { return change.kind == Change::Kind::untracked; });
    return UIText::l(QStringLiteral("%@ の変更を破棄して、最後のコミットの内容に戻します。"), {joined}) +
           (untracked ? UIText::l(QStringLiteral("新しいファイルはゴミ箱に入れます（ファイルマネージャから戻せます）。"))
                      : UIText::l(QStringLiteral("破棄した変更は元に戻せません。")));
}

QString pushMessage(const std::optional<GitRepository::Status>& status)
{
    if (!status)
        return {};
    // Without an upstream the text names the branch under origin as the target.
    const QString target = status->upstream ? *status->upstream : QStringLiteral("origin/") + status->branch.value_or(QString());
    return UIText::l(QStringLiteral("%1 へ %2 件のコミットを送ります。")).arg(plain(target)).arg(status->ahead);
}

// The order is fixed, incoming before outgoing: behind 3 and ahead 2 give "↓3" then "↑2". The list
// is never empty, since a branch level with its upstream gets the sync word.
QStringList syncTexts(const GitRepository::Status& status)
{
    if (!status.upstream)
        return {UIText::l(QStringLiteral("公開"))};
    QStringList texts;
    if (status.behind > 0)
        texts << QStringLiteral("↓") + QString::number(status.behind);
    if (status.ahead > 0)
        texts << QStringLiteral("↑") + QString::number(status.ahead);
    if (texts.isEmpty())
        texts << UIText::l(QStringLiteral("同期"));
    return texts;
}

QString syncHelp(const GitRepository::Status& status)
{
    return status.upstream ? UIText::l(QStringLiteral("プルしてからプッシュ（同期）")) : UIText::l(QStringLiteral("ブランチを公開"));
}

// An error hides progress, and progress hides a confirmation. Work that is busy with an empty text
// shows no progress line, so a confirmation can still stand during it.
Banner banner(const std::optional<GitError>& error, const std::optional<QString>& busy, const std::optional<QString>& done)
{
    if (error)
        return Banner::error;
    if (busy && !busy->isEmpty())
        return Banner::progress;
    if (done)
        return Banner::done;
    return Banner::none;
}

std::optional<QString> errorDetail(const GitError& error)
{
    if (error.detail.isEmpty() || error.detail == error.message)
        return std::nullopt;
    // The split comes before the cleaning because a newline is itself a control character.
    // Cleaning line by line also closes the direction isolate at the end of each line. A detail of
    // seven lines keeps its first four.
    QStringList lines = error.detail.split(u'\n');
    if (lines.size() > 4)
        lines = lines.mid(0, 4);
    for (QString& line : lines)
        line = plainMessage(line);
    return lines.join(u'\n');
}

// An empty list comes out as included, because no item contradicts it; callers that must not show
// a mark for an empty list have to check that themselves. One included and one excluded item give
// partly, and so does a single partly included one.
Inclusion overall(const QList<SourceControlModel::Item>& items)
{
    const auto notIncluded = [](const SourceControlModel::Item& item) { return item.inclusion != Inclusion::included; };
    if (std::none_of(items.cbegin(), items.cend(), notIncluded))
        return Inclusion::included;
    const auto notExcluded = [](const SourceControlModel::Item& item) { return item.inclusion != Inclusion::excluded; };
    return std::any_of(items.cbegin(), items.cend(), notExcluded) ? Inclusion::partly : Inclusion::excluded;
}

QString includeHelp(Inclusion inclusion)
{
    switch (inclusion) {
    case Inclusion::included: return UIText::l(QStringLiteral("コミットから外す"));
    case Inclusion::partly: return UIText::l(QStringLiteral("一部だけ入っています。押すとすべて入れます"));
    case Inclusion::excluded: break;
    }
    return UIText::l(QStringLiteral("コミットに入れる"));
}

QString kindLetter(Change::Kind kind)
{
    // The enum's numeric value is the index, so the letters must stay in the order of the kinds,
    // and a new kind needs its letter here.
    static const char* const letters[] = {"M", "A", "D", "R", "C", "U", "!", "T"};
    return QString::fromLatin1(letters[int(kind)]);
}

QString kindHelp(Change::Kind kind)
{
    switch (kind) {
    case Change::Kind::modified:
    case Change::Kind::typeChanged: return UIText::l(QStringLiteral("変えた"));
    case Change::Kind::added:
    case Change::Kind::untracked: return UIText::l(QStringLiteral("新しいファイル"));
    case Change::Kind::deleted: return UIText::l(QStringLiteral("消した"));
    case Change::Kind::renamed: return UIText::l(QStringLiteral("名前を変えた"));
    case Change::Kind::copied: return UIText::l(QStringLiteral("写した"));
    case Change::Kind::conflicted: break;
    }
    return UIText::l(QStringLiteral("ぶつかっている"));
}

const ThemeColor& kindColor(Change::Kind kind)
{
    // Static because the function returns a reference, which must outlive the call. The same blue
    // serves the light and the dark appearance.
    static const ThemeColor renamed = Theme::pair(QColor::fromRgbF(0.55f, 0.7f, 1.0f), QColor::fromRgbF(0.55f, 0.7f, 1.0f));
    switch (kind) {
    case Change::Kind::modified:
    case Change::Kind::typeChanged: return Theme::waiting();
    case Change::Kind::deleted:
    case Change::Kind::conflicted: return Theme::error();
    case Change::Kind::renamed: return renamed;
    case Change::Kind::added:
    case Change::Kind::copied:
    case Change::Kind::untracked: break;
    }
    return Theme::running();
}

QString rowHelp(const Change& change)
{
    // A conflicted file's row says how the conflict is resolved.
    if (change.kind == Change::Kind::conflicted)
        return UIText::l(QStringLiteral("ぶつかった所を直して保存し、入れると解決になります"));
    return change.originalPath ? UIText::l(QStringLiteral("%@ から名前を変えた"), {plain(*change.originalPath)}) : plain(change.path);
}

// The result is two characters longer than the text, so it is not empty even for empty input; test
// the raw text for emptiness, not this. Characters are replaced one for one, and replacing
// embedded directional controls keeps the text from ending the surrounding isolate early.
QString plain(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QChar(0x2068); // first strong isolate
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out += isControlCharacter(u) || isDirectionalFormatting(u) ? QChar(0xfffd) : c;
    }
    out += QChar(0x2069);
    return out;
}

QString plainMessage(const QString& text)
{
    // The carriage return and the tabs are dealt with before plain(), which would show them as
    // replacement glyphs.
    QString spaced = text;
    if (spaced.endsWith(u'\r'))
        spaced.chop(1);
    return plain(spaced.replace(u'\t', QStringLiteral("    ")));
}

} // namespace wexly::ScmTexts
