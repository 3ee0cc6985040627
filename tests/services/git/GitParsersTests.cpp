// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/git/GitRepository.h"

#include <gtest/gtest.h>

namespace wexly::GitParsersTests {

using Change = GitRepository::Change;
using Kind = Change::Kind;

// Ends each record with a NUL, the last one too, as git does with -z. The NUL is added as a char,
// because a "\0" literal would count as an empty string and add nothing.
QByteArray nul(std::initializer_list<const char*> records)
{
    QByteArray out;
    for (const char* record : records)
        out += QByteArray(record) + '\0';
    return out;
}

// Builds an expected change from raw bytes: the path is decoded as UTF-8 for display, and the
// bytes are kept beside it. For "caf\xe9.txt" the two differ, since the lone 0xE9 decodes to
// U+FFFD.
Change change(const char* path, Kind kind, std::optional<QString> original = std::nullopt)
{
    return {QString::fromUtf8(path), std::move(original), kind, QByteArray(path)};
}

TEST(GitErrorTest, HumanizeTakesTheFirstMatchingRowThenTheFirstLine)
{
    // The whole text is searched, not only its first line, and the earliest matching row decides
    // the message. Without a match, "fatal: Not A Repository error: really" loses both prefixes
    // and becomes "Not A Repository really". Blank lines at the start are passed over, and text
    // with nothing in it gets the general message.
    const struct {
        const char* text;
        const char* message;
    } rows[] = {
        {"fatal: could not read Username for 'https://x': terminal prompts disabled",
         "認証できませんでした。ターミナルで一度 git push などをして、認証を済ませてください。"},
        {"Permission denied (publickey).", "認証できませんでした。ターミナルで一度 git push などをして、認証を済ませてください。"},
        {"fatal: The current branch x has no upstream branch.", "リモートの追跡ブランチがありません。"},
        {"! [rejected] main -> main (fetch first)", "リモートに新しい変更があります。先にプルしてください。"},
        {"error: Your local changes to the following files would be overwritten by checkout",
         "まだコミットしていない変更が上書きされるので、止めました。先にコミットするかスタッシュしてください。"},
        {"CONFLICT (content): Merge conflict in a.txt", "ぶつかりがあります。ぶつかったファイルを直してから続けてください。"},
        {"nothing to commit, working tree clean", "コミットする変更がありません。"},
        {"no changes added to commit", "コミットする変更がありません。"},
        {"*** Please tell me who you are.", "コミットする人の名前とメールが git に設定されていません（git config --global user.name / user.email）。"},
        {"fatal: unable to access 'https://x/': Could not resolve host: x", "リモートに接続できませんでした。"},
        {"fatal: a branch named 'x' already exists", "同じ名前のブランチがあります。"},
        // Order: row 1 before row 8; a later line's "rejected" before the first-line fallback.
        {"fatal: Authentication failed\nunable to access", "認証できませんでした。ターミナルで一度 git push などをして、認証を済ませてください。"},
        {"something went wrong\n hint: updates were rejected", "リモートに新しい変更があります。先にプルしてください。"},
        // Only a branch that exists reads as one: a file in the way keeps git's words.
        {"fatal: a path 'x' already exists", "a path 'x' already exists"},
        {"x.txt already exists, no checkout\nerror: could not restore untracked files from stash",
         "x.txt already exists, no checkout"},
        // The fallback: first line, every "fatal: " and "error: " removed, case kept.
        {"fatal: Not A Repository error: really\nsecond line", "Not A Repository really"},
        {"\n\nerror: one\n", "one"},
        {"", "git が失敗しました。"},
        {"\n\n", "git が失敗しました。"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GitError::humanize(QString::fromUtf8(row.text)), QString::fromUtf8(row.message)) << row.text;
}

TEST(GitErrorTest, FromOutputPrefersStandardErrorAndTrims)
{
    // With standard error empty, the text comes from standard output, where git prints "nothing to
    // commit". The detail keeps git's own words, trimmed, beside the translated message.
    EXPECT_EQ(GitError::from({1, "  nothing to commit, working tree clean\n", {}, false}),
              (GitError{QStringLiteral("コミットする変更がありません。"), QStringLiteral("nothing to commit, working tree clean")}));
    EXPECT_EQ(GitError::from({1, {}, {}, false}), (GitError{QStringLiteral("git が失敗しました。"), {}}));
    // Standard error wins as soon as it has text, so "ignored" must not appear in the detail.
    EXPECT_EQ(GitError::from({128, "ignored", QStringLiteral("\nfatal: bad\n"), false}).detail, QStringLiteral("fatal: bad"));
}

TEST(GitParsersTest, StatusReadsEveryEntryKindAndSkipsWhatItDoesNotKnow)
{
    struct Row {
        const char* name;
        QByteArray data;
        GitRepository::Status expected;
    };
    GitRepository::Status empty;
    GitRepository::Status initial;
    // A repository without commits still has a branch name, but "(initial)" is no object id, so
    // noCommits is set and headShort stays unset.
    initial.branch = QStringLiteral("main");
    initial.noCommits = true;
    GitRepository::Status detached;
    // The id is cut to seven characters, 1a2b3c4d5e6f to 1a2b3c4; the shorter "abc" below is kept
    // whole. "(detached)" is not taken as a branch name.
    detached.headShort = QStringLiteral("1a2b3c4");
    GitRepository::Status tracking;
    tracking.branch = QStringLiteral("main");
    tracking.headShort = QStringLiteral("abc");
    tracking.upstream = QStringLiteral("origin/main");
    tracking.ahead = 3;
    tracking.behind = 1;
    GitRepository::Status changes;
    // The two letters of a record are read apart, the first for the index and the second for the
    // working tree. "AM" therefore puts one file in both lists, added in staged and modified in
    // unstaged, while a dot adds nothing on its side.
    changes.staged = {change("added then changed.txt", Kind::added), change("new name.txt", Kind::renamed, QStringLiteral("old name.txt"))};
    changes.unstaged = {change("added then changed.txt", Kind::modified), change("gone.txt", Kind::deleted),
                        change("new folder/a b.txt", Kind::untracked), change("caf\xe9.txt", Kind::untracked)};
    changes.conflicted = {change("both sides.txt", Kind::conflicted)};
    // A rename normally takes the next record as its old path. Here the data ends first, so the
    // rename is kept without an original.
    GitRepository::Status lastRename;
    lastRename.staged = {change("r.txt", Kind::renamed)};
    // In "+a -" neither number can be read and both count as 0. The record with three values is
    // ignored as a whole; otherwise ahead would be 1 and behind 2.
    GitRepository::Status badCounts;
    badCounts.ahead = 0;
    badCounts.behind = 0;

    // Paths hold spaces on purpose: the path is the rest of the record after a fixed number of
    // fields, so splitting at each space would cut it short. Records with too few fields, of an
    // unknown kind or for ignored files are skipped, and the entries before them survive.
    const Row rows[] = {
        {"empty", {}, empty},
        {"initial", nul({"# branch.oid (initial)", "# branch.head main"}), initial},
        {"detached", nul({"# branch.oid 1a2b3c4d5e6f", "# branch.head (detached)"}), detached},
        {"tracking", nul({"# branch.oid abc", "# branch.head main", "# branch.upstream origin/main", "# branch.ab +3 -1"}), tracking},
        {"changes",
         nul({"1 AM N... 000000 100644 100644 0000 1111 added then changed.txt",
              "2 R. N... 100644 100644 100644 1111 1111 R100 new name.txt", "old name.txt",
              "1 .D N... 100644 100644 000000 1111 1111 gone.txt",
              "u UU N... 100644 100644 100644 100644 1 2 3 both sides.txt", "? new folder/a b.txt", "? caf\xe9.txt",
              "! ignored.log", "1 MM short", "u UU too few", "3 unknown kind", "# branch.ab +x", "# stash 2"}),
         changes},
        {"rename last", QByteArray("2 R. N... 100644 100644 100644 1 1 R100 r.txt"), lastRename},
        {"bad counts", nul({"# branch.ab +a -", "# branch.ab +1 -2 -3"}), badCounts},
    };
    for (const Row& row : rows) {
        const GitRepository::Status status = GitRepository::parseStatus(row.data);
        EXPECT_EQ(status, row.expected) << row.name;
    }
    // A name that is no UTF-8 reads with U+FFFD and keeps its bytes for git.
    const Change latin = GitRepository::parseStatus(nul({"? caf\xe9.txt"})).unstaged.value(0);
    EXPECT_EQ(latin.path, QStringLiteral("caf\uFFFD.txt"));
    // Git must be given the original bytes, since the replacement character in path would name a
    // file that does not exist.
    EXPECT_EQ(latin.gitPath(), QByteArray("caf\xe9.txt"));
}

TEST(GitParsersTest, LogBlameBranchesNameStatusAndStashes)
{
    // The literals are split after some separators because a hex escape takes in every hex digit
    // that follows: "\x1fAnn" would read the A as part of the escape. Git's newline after each
    // record must not end up in the next hash.
    const QByteArray log = "h1\x1fs1\x1f" "Ann\x1f" "1700000000\x1f" "Fix it\x1e\n"
                           "h2\x1fs2\x1f" "Bob\x1f" "1700000001\x1f\x1e\n"
                           "h3\x1fs3\x1f" "Cy\x1fnot a number\x1fskip\x1e"
                           "h4\x1f" "four\x1e";
    // An empty subject is valid and stays. The third record is dropped because its time is not a
    // number, the fourth because it has only two fields.
    EXPECT_EQ(GitRepository::parseLog(log),
              (QList<GitRepository::Commit>{{"h1", "s1", "Ann", 1700000000, "Fix it"}, {"h2", "s2", "Bob", 1700000001, ""}}));

    const QByteArray blame = "0123abcd 3 3 1\nauthor Ann Lee\nauthor-mail <a@b>\nauthor-time 1700000000\n"
                             "summary First line\nfilename a.txt\n\tthe line\n";
    // The hash is the first word of the first line, and the other values are found by their keys.
    // "author-mail" also starts with "author" but must not replace the name.
    EXPECT_EQ(GitRepository::parseBlame(blame), (GitRepository::BlameLine{"0123abcd", "Ann Lee", 1700000000, "First line"}));
    // A missing time gives 0 and still a result; only a missing hash, as in the two cases below,
    // gives nullopt.
    EXPECT_EQ(GitRepository::parseBlame("abc 1 1\nauthor X\n")->date, 0);
    EXPECT_EQ(GitRepository::parseBlame("\n\n"), std::nullopt);
    EXPECT_EQ(GitRepository::parseBlame(" \n"), std::nullopt);

    // One branch as git lists it: fields separated by NUL, the line ended by a newline.
    const auto line = [](QByteArrayList fields) { return fields.join('\0') + '\n'; };
    // Whether a branch is remote follows from its full ref, not from a slash in its name. The
    // remote's HEAD is left out, as it only points to another branch, and a line with two fields
    // is skipped. A name that looks like an option is still listed as it stands.
    const QByteArray branches = line({"*", "main", "refs/heads/main"}) + line({" ", "origin/HEAD", "refs/remotes/origin/HEAD"})
                                + line({" ", "origin/fix/a", "refs/remotes/origin/fix/a"}) + line({" ", "origin", "refs/heads/origin"})
                                + line({" ", "two fields"}) + line({" ", "--orphan=x", "refs/heads/--orphan=x"});
    EXPECT_EQ(GitRepository::parseBranches(branches),
              (QList<GitRepository::Branch>{{"main", false, true}, {"origin/fix/a", true, false}, {"--orphan=x", false, false}}));
    EXPECT_EQ(GitRepository::parseBranches({}), QList<GitRepository::Branch>{});

    // R and C are followed by two paths, old then new, and other letters by one; a wrong count
    // would shift each entry after it. The digits are a similarity score and do not affect the
    // kind. An unknown letter reads as modified, and "R050" with a single path left keeps it as
    // the new one.
    const QByteArray show = nul({"R087", "old.txt", "new.txt", "M", "a b.txt", "X", "weird.txt", "C100", "c1", "c2", "R050", "last"});
    EXPECT_EQ(GitRepository::parseNameStatus(show),
              (QList<Change>{change("new.txt", Kind::renamed, QStringLiteral("old.txt")), change("a b.txt", Kind::modified),
                             change("weird.txt", Kind::modified), change("c2", Kind::copied, QStringLiteral("c1")),
                             change("last", Kind::renamed)}));

    // The index counts stashes and not lines, so the blank line uses up no number and "bbb" is 1.
    // A line without a separator becomes a message with an empty hash.
    EXPECT_EQ(GitRepository::parseStashes("aaa\x1fWIP on main: 1 x\n\nbbb\x1fOn main: two\nplain line\n"),
              (QList<GitRepository::Stash>{{0, "WIP on main: 1 x", "aaa"}, {1, "On main: two", "bbb"}, {2, "plain line", ""}}));
}

TEST(GitParsersTest, CutToLimitCountsCharactersAsShown)
{
    EXPECT_EQ(GitRepository::cutToLimit(QStringLiteral("abcde"), 5), QStringLiteral("abcde"));
    // The limit applies to the text alone: five characters are kept and the note comes on top, so
    // the result is longer than the limit.
    EXPECT_EQ(GitRepository::cutToLimit(QStringLiteral("abcdef"), 5), QStringLiteral("abcde\n…（長いので省略）"));
    // A flag is two code points and one character: five of them fit a limit of five.
    const QString flags = QString(QStringLiteral("🇯🇵")).repeated(5);
    EXPECT_EQ(GitRepository::cutToLimit(flags, 5), flags);
    // One character past the limit cuts off just the x. Each flag takes four UTF-16 units, so a
    // cut by units would stop inside the second flag.
    EXPECT_EQ(GitRepository::cutToLimit(flags + u'x', 5), flags + QStringLiteral("\n…（長いので省略）"));
}

TEST(GitParsersTest, KindLettersRoundTrip)
{
    // Dereferencing the result relies on each of these letters being known; the round trip then
    // shows that no two of them share a kind.
    for (const char* letter : {"M", "A", "D", "R", "C", "U", "!", "T"})
        EXPECT_EQ(GitRepository::toString(*GitRepository::kindFromString(QString::fromLatin1(letter))), QString::fromLatin1(letter));
    // The question mark of untracked files in status output is not a kind letter here.
    EXPECT_EQ(GitRepository::kindFromString(u"?"), std::nullopt);
    // The whole string must match, so "MM" is refused and not read by its first letter.
    EXPECT_EQ(GitRepository::kindFromString(u"MM"), std::nullopt);
}

} // namespace wexly::GitParsersTests
