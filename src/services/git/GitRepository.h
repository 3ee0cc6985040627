// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The git command-line tool run for one working tree: argument lists only (no shell), paths
// always after "--", a fixed environment, both outputs read as they come. Every answer comes
// back through a callback on the thread that asked (the main thread), from its event loop;
// nothing waits for git.

#include "domain/core/Expected.h"
#include "services/git/GitError.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace wexly {

class GitPatch;

struct GitRepository {
    QString git;  // absolute path of the executable
    QString root; // the working tree's root folder, where every run starts

    using Output = GitOutput;
    template <typename T>
    using Reply = std::function<void(T)>;
    using Done = Reply<std::optional<GitError>>;

    // ---- values

    struct Change {
        enum class Kind { modified, added, deleted, renamed, copied, untracked, conflicted, typeChanged };
        QString path; // repository-relative, for display (bytes that are no UTF-8 read as U+FFFD)
        std::optional<QString> originalPath;
        Kind kind = Kind::modified;
        QByteArray rawPath; // the bytes git printed; what the operations hand back to git

        QString id() const { return path; }
        QString fileName() const;
        QString directory() const;
        // The bytes to give git for this change: rawPath, or path when that is empty.
        QByteArray gitPath() const;

        friend bool operator==(const Change&, const Change&) = default;
    };
    static QString toString(Change::Kind kind); // the one-letter code: M A D R C U ! T
    static std::optional<Change::Kind> kindFromString(QStringView text);

    struct Status {
        std::optional<QString> branch;
        std::optional<QString> headShort;
        std::optional<QString> upstream;
        int ahead = 0;
        int behind = 0;
        bool noCommits = false;
        QList<Change> staged;
        QList<Change> unstaged;
        QList<Change> conflicted;

        bool hasChanges() const { return !staged.isEmpty() || !unstaged.isEmpty() || !conflicted.isEmpty(); }
        friend bool operator==(const Status&, const Status&) = default;
    };

    struct Branch {
        QString name;
        bool isRemote = false;
        bool isCurrent = false;
        QString id() const { return (isRemote ? QStringLiteral("r/") : QStringLiteral("l/")) + name; }
        friend bool operator==(const Branch&, const Branch&) = default;
    };

    struct Commit {
        QString hash;
        QString shortHash;
        QString author;
        double date = 0; // author time, seconds since 1970
        QString subject;
        QString id() const { return hash; }
        friend bool operator==(const Commit&, const Commit&) = default;
    };

    struct BlameLine {
        QString commit;
        QString author;
        double date = 0; // seconds since 1970
        QString summary;
        friend bool operator==(const BlameLine&, const BlameLine&) = default;
    };

    struct Stash {
        int index = 0;   // stash@{index}, 0 the newest
        QString message;
        QString hash;    // the entry's commit when the list was read; checked before it is changed
        int id() const { return index; }
        friend bool operator==(const Stash&, const Stash&) = default;
    };

    // ---- pure readers of git's output (never fail; what they do not know they skip)

    static Status parseStatus(const QByteArray& data);
    // The status of `status()`'s output: parseStatus without the untracked files the app and its
    // language servers write for themselves. Pure, so it may run off the main thread.
    static Status readStatus(const QByteArray& data);
    // A parsed status without those files, as readStatus gives it.
    static Status withoutOwnFiles(Status status);
    static QList<Commit> parseLog(const QByteArray& data);
    static std::optional<BlameLine> parseBlame(const QByteArray& data);
    static QList<Branch> parseBranches(const QByteArray& data);
    static QList<Change> parseNameStatus(const QByteArray& data);
    static QList<Stash> parseStashes(const QByteArray& data);
    // A text cut to `limit` characters (grapheme clusters) with the cut note after it.
    static QString cutToLimit(const QString& text, int limit);

    // ---- running git

    struct RunOptions {
        std::optional<QByteArray> input; // standard input; the null device without it
        bool readOnly = true;
        bool network = false;
        qint64 maxBytes = 0; // >0: standard output stops there and git is ended (Output::cut)
        // Only for fixed arguments of our own: pathspec magic such as ":(exclude)" is read.
        bool pathspecMagic = false;
    };
    // The environment of one run: the application's with git's prompts, editor, translations
    // and pathspec magic switched off.
    static QProcessEnvironment environment(bool readOnly, bool network,
                                           const QProcessEnvironment& base = QProcessEnvironment::systemEnvironment());
    // Runs git once. `done` is called with the output unless `context` is gone first; then a
    // read-only run is ended at once and a changing run is left to finish.
    void run(const QStringList& arguments, const RunOptions& options, QObject* context, Reply<Output> done) const;
    // A changing run: nothing on status 0, else the error built from the output.
    void check(const QStringList& arguments, std::optional<QByteArray> input, bool network, QObject* context,
               Done done) const;

    // ---- status and the working tree

    void status(QObject* context, Reply<Expected<Status, GitError>> done) const;
    // The bytes status() reads, unparsed: a caller that has them already need not parse again.
    void statusOutput(QObject* context, Reply<Expected<QByteArray, GitError>> done) const;
    void stage(const QList<QByteArray>& paths, QObject* context, Done done) const;
    void unstage(const QList<QByteArray>& paths, bool noCommits, QObject* context, Done done) const;
    void takeSide(const QByteArray& path, bool ours, QObject* context, Done done) const;
    void restoreConflict(const QByteArray& path, QObject* context, Done done) const;
    void removeConflicted(const QByteArray& path, QObject* context, Done done) const;
    void apply(const QByteArray& patch, bool cached, bool reverse, QObject* context, Done done) const;
    // Tracked changes restored from the index in one run, then untracked files to the trash.
    void discard(const QList<Change>& changes, QObject* context, Done done) const;

    void lastCommitMessage(QObject* context, Reply<std::optional<QString>> done) const;
    // The staged and the working diff for the AI: statistics, then the patch, cut to `limit`.
    // `excluded` leaves out repository-relative paths the agents may not read.
    using PathFilter = std::function<bool(const QString& path)>;
    void stagedDiff(int limit, const PathFilter& excluded, QObject* context, Reply<QString> done) const;
    void workingDiff(const QStringList& untracked, bool noCommits, int limit, const PathFilter& excluded,
                     QObject* context, Reply<QString> done) const;
    // One file's patch, staged (cached) or not, or an untracked file against nothing.
    void filePatch(const QByteArray& path, bool cached, bool untracked, QObject* context,
                   Reply<std::optional<GitPatch>> done) const;
    static constexpr qint64 filePatchLimit = 64LL * 1024 * 1024;

    // ---- branches, history, blame, stashes

    void hasRemote(QObject* context, Reply<bool> done) const;
    void branches(QObject* context, Reply<QList<Branch>> done) const;
    void switchTo(const Branch& branch, QObject* context, Done done) const;
    // Refs that git's own check takes and that cannot be read as an option.
    void isValidBranchName(const QString& name, QObject* context, Reply<bool> done) const;
    void log(int limit, const std::optional<QString>& path, QObject* context, Reply<QList<Commit>> done) const;
    void filesChanged(const QString& hash, QObject* context, Reply<QList<Change>> done) const;
    void blame(const QString& path, int line, QObject* context, Reply<std::optional<BlameLine>> done) const;
    void stashes(QObject* context, Reply<QList<Stash>> done) const;
    // Act only on the entry the list showed: refused when stash@{index} no longer is `hash`.
    void popStash(const Stash& stash, QObject* context, Done done) const;
    void dropStash(const Stash& stash, QObject* context, Done done) const;

    // ---- the source-control operations' own commands

    void commit(const QString& message, bool amend, QObject* context, Done done) const;
    void push(bool setUpstream, QObject* context, Done done) const;
    void pull(QObject* context, Done done) const;
    void fetch(QObject* context, Done done) const;
    void stash(QObject* context, Done done) const;
    void createBranch(const QString& name, QObject* context, Done done) const;
    void init(QObject* context, Reply<Output> done) const;

    static GitError namingError();
    static GitError stashesMovedError();

private:
    void checkStash(const Stash& stash, const QString& verb, QObject* context, Done done) const;
    void aiDiff(QStringList statArgs, QStringList patchArgs, QString tail, int limit, PathFilter excluded,
                QObject* context, Reply<QString> done) const;
};

} // namespace wexly
