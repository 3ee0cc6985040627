// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/git/GitRepository.h"

#include "domain/diff/GitPatch.h"
#include "services/localization/UIText.h"
#include "services/platform/Trash.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>

#include <algorithm>
#include <memory>

namespace wexly {

namespace {

// A path below the project's data folder or below clangd's index folder, at any depth.
bool writtenForItself(const QByteArray& path)
{
    // A plain search first, so a path with neither name in it is not split.
    if (!path.contains(".tessary") && !path.contains(".cache"))
        return false;
    // Whole parts are compared: "src/my.tessary.txt" is no match. ".cache" counts only with
    // "clangd" right below it, so "a/.cache/clangd/x" matches and ".cache/pip/x" does not.
    const QList<QByteArray> parts = path.split('/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i] == ".tessary" || (parts[i] == ".cache" && i + 1 < parts.size() && parts[i + 1] == "clangd"))
            return true;
    }
    return false;
}


// One git process from start to its reply. It reads both pipes as they fill and deletes itself
// after the reply; the application holds it, so a run still going at exit is ended and freed.
class GitRun final : public QObject {
public:
    // m_context turns null when its object is destroyed, and m_hasContext remembers that there was
    // one. Together they tell "the receiver is gone", where the reply is dropped, from "no
    // receiver was named", where it is still given.
    GitRun(QObject* context, bool readOnly, qint64 maxBytes, GitRepository::Reply<GitOutput> done)
        : QObject(QCoreApplication::instance()), m_context(context), m_hasContext(context != nullptr),
          m_maxBytes(maxBytes), m_done(std::move(done))
    {
        connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] { readOut(); });
        connect(&m_process, &QProcess::readyReadStandardError, this, [this] { m_error += m_process.readAllStandardError(); });
        connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus exit) {
            // Output can still wait in the pipes when the process ends, so both are read once more
            // before the reply.
            readOut();
            m_error += m_process.readAllStandardError();
            // A process that crashed or was killed has no usable exit code and reports -1.
            finish(exit == QProcess::NormalExit ? code : -1);
        });
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            // Only a failed start is answered here, because finished() does not follow it. After a
            // crash finished() still comes and gives the reply.
            if (error == QProcess::FailedToStart) {
                m_output.data.clear();
                m_error = m_process.errorString().toUtf8();
                finish(-1);
            }
        });
        if (context && readOnly) {
            // A read nobody waits for any more is ended; a change is left to finish.
            connect(context, &QObject::destroyed, this, [this] { m_process.kill(); });
        }
    }

    // A run the application frees at exit must not hear its own process end while it goes.
    ~GitRun() override { m_process.disconnect(this); }

    // run() sets up and starts the process through this, after the constructor has connected the
    // signals, so no output or early failure is missed.
    QProcess& process() { return m_process; }

private:
    void readOut()
    {
        // After the cut, what still arrives is read and thrown away, so the data stays at the
        // limit.
        if (m_output.cut)
            return (void)m_process.readAllStandardOutput();
        m_output.data += m_process.readAllStandardOutput();
        // A limit of 0 means none. With a limit of 10, ten bytes pass untouched; the eleventh cuts
        // the data back to ten and ends git.
        if (m_maxBytes > 0 && m_output.data.size() > m_maxBytes) {
            m_output.data.truncate(m_maxBytes);
            m_output.cut = true;
            m_process.kill();
        }
    }

    void finish(int status)
    {
        // The reply is given once, even if both an error and the end of the process lead here.
        if (m_finished)
            return;
        m_finished = true;
        // Ending git at the limit would look like a crash. A cut run counts as a success instead,
        // and a caller that cares looks at `cut`.
        m_output.status = m_output.cut ? 0 : status;
        m_output.error = QString::fromUtf8(m_error);
        if (!m_hasContext || m_context)
            m_done(std::move(m_output));
        // Deleted later, not now: this runs inside a signal of m_process, a member of this object,
        // and after a failed start run() may still be using it.
        deleteLater();
    }

    // Declared before the buffers and so destroyed after them. Ending a live process during
    // destruction would reach handlers whose buffers are gone, had the destructor not disconnected
    // them.
    QProcess m_process;
    QPointer<QObject> m_context;
    bool m_hasContext;
    qint64 m_maxBytes;
    GitRepository::Reply<GitOutput> m_done;
    GitOutput m_output;
    QByteArray m_error;
    bool m_finished = false;
};

// The caller has to pass the output of nulJoined() as the run's input, since git now waits for its
// paths there.
QStringList withPathspecFile(QStringList arguments)
{
    // Paths travel as NUL-separated bytes on standard input: names that are no UTF-8 reach git
    // as they are, and a long list meets no argument limit.
    arguments << QStringLiteral("--pathspec-from-file=-") << QStringLiteral("--pathspec-file-nul");
    return arguments;
}

// Every path is closed by a NUL, the last one too: "a" and "b" become a, NUL, b, NUL.
QByteArray nulJoined(const QList<QByteArray>& paths)
{
    QByteArray out;
    for (const QByteArray& path : paths)
        out += path + '\0';
    return out;
}

// nullopt stands for success, the form in which Done callbacks receive their result.
std::optional<GitError> checked(const GitOutput& output)
{
    return output.status == 0 ? std::nullopt : std::optional<GitError>(GitError::from(output));
}

// An empty text is refused as well. What passes cannot start with "-", so git cannot take it for
// an option.
bool isHex(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

QString stashRef(int index) { return QStringLiteral("stash@{%1}").arg(index); }

} // namespace

// Starts from the given base and overrides only what a run without a terminal needs, so the
// person's other variables, PATH among them, still reach git.
QProcessEnvironment GitRepository::environment(bool readOnly, bool network, const QProcessEnvironment& base)
{
    QProcessEnvironment env = base;
    // Without this a status may take the index lock to save refreshed file times, and a git
    // command running at the same moment could fail on that lock.
    if (readOnly)
        env.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    // Git fails instead of waiting for a name or password nobody can type. GitError's table knows
    // the resulting "terminal prompts disabled".
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    // The program "true" ends at once with success, so git keeps its prepared text, such as the
    // message of a merge, instead of waiting for an editor.
    env.insert(QStringLiteral("GIT_EDITOR"), QStringLiteral("true"));
    // LC_ALL and LC_MESSAGES would outrank LANG: git's text must stay English for humanize.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANGUAGE"));
    // A path is always a name: ":!x", "*" and "[ab]" are never pathspec magic or patterns.
    env.insert(QStringLiteral("GIT_LITERAL_PATHSPECS"), QStringLiteral("1"));
    if (network) {
        // An ssh command the person has set is kept. Otherwise BatchMode makes ssh fail rather
        // than ask, and a server that leaves four checks 15 seconds apart unanswered is given up
        // after about a minute.
        if (!env.contains(QStringLiteral("GIT_SSH_COMMAND")))
            env.insert(QStringLiteral("GIT_SSH_COMMAND"),
                       QStringLiteral("ssh -o BatchMode=yes -o ServerAliveInterval=15 -o ServerAliveCountMax=4"));
        // A stalled connection ends with git's own error instead of running for ever.
        env.insert(QStringLiteral("GIT_HTTP_LOW_SPEED_LIMIT"), QStringLiteral("1"));
        // Together with the limit above, a transfer that stays under 1 byte per second for 60
        // seconds is ended.
        env.insert(QStringLiteral("GIT_HTTP_LOW_SPEED_TIME"), QStringLiteral("60"));
    }
    return env;
}

// Starts git and returns without waiting; `done` gets the result later. A start that fails at once
// can call `done` before this returns, so callers should not count on code after the call running
// first.
void GitRepository::run(const QStringList& arguments, const RunOptions& options, QObject* context,
                        Reply<Output> done) const
{
    // Not freed here: the run belongs to the application object and deletes itself after its
    // reply.
    auto* run = new GitRun(context, options.readOnly, options.maxBytes, std::move(done));
    QProcess& process = run->process();
    process.setProgram(git);
    process.setArguments(arguments);
    process.setWorkingDirectory(root);
    // The literal setting is the default from environment(); pathspecMagic turns it off for this
    // run alone and so has to be applied after it.
    QProcessEnvironment env = environment(options.readOnly, options.network);
    if (options.pathspecMagic)
        env.insert(QStringLiteral("GIT_LITERAL_PATHSPECS"), QStringLiteral("0"));
    process.setProcessEnvironment(env);
    // A command that tries to read input finds its end at once instead of waiting.
    if (!options.input)
        process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadWrite);
    // A start that has already failed leaves nothing to write to. Closing the channel sends the
    // bytes still waiting and then the end of input, without which a git that reads to the end
    // would never finish.
    if (options.input && process.state() != QProcess::NotRunning) {
        process.write(*options.input);
        process.closeWriteChannel();
    }
}

// The common way for commands that change something: the run is not marked read-only, so it
// finishes even when the context goes away, it has no byte limit, and its result is reduced to an
// error or nullopt.
void GitRepository::check(const QStringList& arguments, std::optional<QByteArray> input, bool network,
                          QObject* context, Done done) const
{
    run(arguments, {std::move(input), false, network, 0}, context,
        [done = std::move(done)](const Output& output) { done(checked(output)); });
}

// ---- status and the working tree

void GitRepository::status(QObject* context, Reply<Expected<Status, GitError>> done) const
{
    // An error is passed on as it is; good output goes through readStatus(), so callers of
    // status() do not see the app's own files.
    statusOutput(context, [done = std::move(done)](const Expected<QByteArray, GitError>& output) {
        if (!output)
            return done(unexpected(output.error()));
        done(readStatus(*output));
    });
}

// Hands on the raw bytes for readStatus(). parseStatus() depends on the v2 format and on -z.
// Listing all untracked files gives a path for each file instead of one for a whole new folder,
// which also lets withoutOwnFiles() judge them one by one.
void GitRepository::statusOutput(QObject* context, Reply<Expected<QByteArray, GitError>> done) const
{
    run({QStringLiteral("status"), QStringLiteral("--porcelain=v2"), QStringLiteral("--branch"), QStringLiteral("-z"),
         QStringLiteral("--untracked-files=all")},
        {}, context, [done = std::move(done)](const Output& output) {
            if (output.status != 0)
                return done(unexpected(GitError::from(output)));
            done(output.data);
        });
}

GitRepository::Status GitRepository::readStatus(const QByteArray& data) { return withoutOwnFiles(parseStatus(data)); }

GitRepository::Status GitRepository::withoutOwnFiles(Status status)
{
    // What the app and its language servers write for themselves is no change of the
    // person's: the project's own data folder and clangd's index, while untracked.
    const auto own = [](const Change& change) {
        // Only untracked files are hidden: once such a file is tracked, its changes show like any
        // other.
        return change.kind == Change::Kind::untracked && writtenForItself(change.gitPath());
    };
    // Looked for first: removing would copy a list that is shared, for nothing when none is there.
    if (std::any_of(status.unstaged.cbegin(), status.unstaged.cend(), own))
        status.unstaged.removeIf(own);
    return status;
}

void GitRepository::stage(const QList<QByteArray>& paths, QObject* context, Done done) const
{
    // An empty list is answered at once as a success, before this returns and without starting
    // git.
    if (paths.isEmpty())
        return done(std::nullopt);
    check(withPathspecFile({QStringLiteral("add")}), nulJoined(paths), false, context, std::move(done));
}

void GitRepository::unstage(const QList<QByteArray>& paths, bool noCommits, QObject* context, Done done) const
{
    if (paths.isEmpty())
        return done(std::nullopt);
    // Before the first commit there is no HEAD to restore the index from, so the paths are taken
    // out of the index instead. --cached leaves the files on disk alone.
    const QStringList arguments = noCommits ? QStringList{QStringLiteral("rm"), QStringLiteral("--cached"), QStringLiteral("-r"),
                                                          QStringLiteral("--quiet")}
                                            : QStringList{QStringLiteral("restore"), QStringLiteral("--staged")};
    check(withPathspecFile(arguments), nulJoined(paths), false, context, std::move(done));
}

// Writes one side of the conflict into the working tree. Git still counts the path as unmerged
// until it is staged.
void GitRepository::takeSide(const QByteArray& path, bool ours, QObject* context, Done done) const
{
    check(withPathspecFile({QStringLiteral("checkout"), ours ? QStringLiteral("--ours") : QStringLiteral("--theirs")}),
          nulJoined({path}), false, context, std::move(done));
}

// Builds the conflicted file again from the index, markers included, replacing what was edited in
// the working tree.
void GitRepository::restoreConflict(const QByteArray& path, QObject* context, Done done) const
{
    check(withPathspecFile({QStringLiteral("checkout"), QStringLiteral("--merge")}), nulJoined({path}), false, context,
          std::move(done));
}

// Settles a conflict by deleting the file: it leaves both the index and the working tree.
void GitRepository::removeConflicted(const QByteArray& path, QObject* context, Done done) const
{
    check(withPathspecFile({QStringLiteral("rm"), QStringLiteral("--quiet")}), nulJoined({path}), false, context,
          std::move(done));
}

// With `cached` the patch changes only the index; with `reverse` it is taken back. Both together
// unstage the part the patch describes.
void GitRepository::apply(const QByteArray& patch, bool cached, bool reverse, QObject* context, Done done) const
{
    QStringList arguments{QStringLiteral("apply")};
    if (cached)
        arguments << QStringLiteral("--cached");
    if (reverse)
        arguments << QStringLiteral("-R");
    // The last "-" makes git read the patch from standard input, where check() sends it.
    arguments << QStringLiteral("--whitespace=nowarn") << QStringLiteral("-");
    check(arguments, patch, false, context, std::move(done));
}

// Splits the changes in two: git restores the tracked paths, while untracked files, of which git
// has no copy, go to the trash.
void GitRepository::discard(const QList<Change>& changes, QObject* context, Done done) const
{
    QList<QByteArray> tracked;
    QStringList untracked;
    for (const Change& change : changes) {
        if (change.kind == Change::Kind::untracked)
            untracked.append(QDir(root).filePath(QString::fromLocal8Bit(change.gitPath())));
        else
            tracked.append(change.gitPath());
    }
    // Used on both ways below. The trash comes second: if git could not restore the tracked files,
    // no untracked one is moved.
    const auto trashUntracked = [untracked, done = std::move(done)](std::optional<GitError> error) {
        if (error)
            return done(std::move(error));
        for (const QString& path : untracked)
            (void)Trash::standard().moveToTrash(path); // one that stays is no reason to stop the next
        done(std::nullopt);
    };
    if (tracked.isEmpty())
        return trashUntracked(std::nullopt);
    // restore takes the contents from the index, so what is staged for the same file stays.
    check(withPathspecFile({QStringLiteral("restore")}), nulJoined(tracked), false, context, trashUntracked);
}

void GitRepository::lastCommitMessage(QObject* context, Reply<std::optional<QString>> done) const
{
    run({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%B")}, {}, context,
        [done = std::move(done)](const Output& output) {
            // A failed run, as in a repository without commits, gives nullopt, which keeps it
            // apart from an empty message.
            done(output.status == 0 ? std::optional<QString>(QString::fromUtf8(output.data).trimmed()) : std::nullopt);
        });
}

// Puts one text together from a summary, a patch and a tail, then cuts it with cutToLimit(). With
// a filter, a first run lists the changed names, and the two diffs are then limited to the allowed
// ones. The runs follow one another, each started from the reply of the one before.
void GitRepository::aiDiff(QStringList statArgs, QStringList patchArgs, QString tail, int limit, PathFilter excluded,
                           QObject* context, Reply<QString> done) const
{
    // Each read stops after 4 × limit bytes: the text is cut at `limit` characters anyway.
    const qint64 cap = qint64(limit) * 4 + 4;
    // The callbacks work on a copy, because this object may be gone when a reply comes.
    const GitRepository self = *this;
    // The plain `context` pointer is good inside the replies: GitRun gives no reply once the
    // context is destroyed.
    const auto both = [self, statArgs, patchArgs, tail, limit, cap, context, done](const QStringList& pathspec) {
        self.run(statArgs + pathspec, {std::nullopt, true, false, cap}, context,
                 [self, patchArgs, pathspec, tail, limit, cap, context, done](const Output& stat) {
                     self.run(patchArgs + pathspec, {std::nullopt, true, false, cap}, context,
                              [stat, tail, limit, done](const Output& patch) {
                                  done(cutToLimit(QString::fromUtf8(stat.data) + u'\n' + QString::fromUtf8(patch.data) + tail,
                                                  limit));
                              });
                 });
    };
    if (!excluded)
        return both({});
    // The files the agents may not read stay out: list the changed names first and, when one
    // is excluded, name the others.
    QStringList names = patchArgs;
    // Only the display options go. --cached or HEAD stays in the list, so the names come from the
    // same comparison as the patch.
    names.removeAll(QStringLiteral("--no-color"));
    names.removeAll(QStringLiteral("--unified=2"));
    names << QStringLiteral("--name-only") << QStringLiteral("-z");
    run(names, {}, context, [both, excluded, tail, limit, done](const Output& output) {
        QStringList allowed;
        bool left = false;
        for (const QByteArray& raw : output.data.split('\0')) {
            // The piece after the last NUL is empty and is no name.
            if (raw.isEmpty())
                continue;
            const QString path = QString::fromUtf8(raw);
            if (excluded(path))
                left = true;
            else
                allowed.append(path);
        }
        // With nothing excluded the diffs run without any path, which also keeps a long list of
        // names off the command line.
        if (!left)
            return both({});
        // This case must not reach both(): a "--" with no path after it limits nothing, and git
        // would show the excluded files.
        if (allowed.isEmpty())
            return done(cutToLimit(u'\n' + tail, limit));
        // The "--" makes git read what follows as paths, even a name that looks like an option or
        // a branch.
        both(QStringList{QStringLiteral("--")} + allowed);
    });
}

void GitRepository::stagedDiff(int limit, const PathFilter& excluded, QObject* context, Reply<QString> done) const
{
    aiDiff({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--stat")},
           {QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--no-color"), QStringLiteral("--unified=2")},
           {}, limit, excluded, context, std::move(done));
}

void GitRepository::workingDiff(const QStringList& untracked, bool noCommits, int limit, const PathFilter& excluded,
                                QObject* context, Reply<QString> done) const
{
    QStringList stat{QStringLiteral("diff"), QStringLiteral("--stat")};
    QStringList patch{QStringLiteral("diff"), QStringLiteral("--no-color"), QStringLiteral("--unified=2")};
    // Against HEAD the diff covers staged and unstaged changes together. Before the first commit
    // there is no HEAD, and the diff compares the working tree with the index.
    if (!noCommits) {
        stat << QStringLiteral("HEAD");
        patch << QStringLiteral("HEAD");
    }
    QStringList shown;
    // git diff says nothing of untracked files, so they are listed by name in the tail, without
    // contents and after the same filter.
    for (const QString& path : untracked) {
        if (!excluded || !excluded(path))
            shown.append(QStringLiteral("- ") + path);
    }
    const QString tail = shown.isEmpty() ? QString() : QStringLiteral("\nNew files:\n") + shown.join(u'\n');
    aiDiff(stat, patch, tail, limit, excluded, context, std::move(done));
}

void GitRepository::filePatch(const QByteArray& path, bool cached, bool untracked, QObject* context,
                              Reply<std::optional<GitPatch>> done) const
{
    // QProcess encodes arguments with the local encoding on Unix, so the bytes are decoded with
    // the same one here.
    const QString name = QString::fromLocal8Bit(path);
    QStringList arguments;
    // An untracked file has no earlier state in git. Comparing it with /dev/null shows its whole
    // content as added lines.
    if (untracked) {
        arguments = {QStringLiteral("diff"), QStringLiteral("--no-color"), QStringLiteral("--no-ext-diff"),
                     QStringLiteral("--no-index"), QStringLiteral("--"), QStringLiteral("/dev/null"), name};
    } else {
        arguments = {QStringLiteral("diff")};
        if (cached)
            arguments << QStringLiteral("--cached");
        arguments << QStringLiteral("--no-color") << QStringLiteral("--no-ext-diff") << QStringLiteral("-U3")
                  << QStringLiteral("--") << name;
    }
    // The exit status is not looked at: with --no-index git returns 1 merely because the two files
    // differ.
    run(arguments, {std::nullopt, true, false, filePatchLimit}, context, [done = std::move(done)](const Output& output) {
        // The first 4096 bytes are enough to look for the header in. If they give no patch, an
        // empty one takes its place, so the caller still gets a result marked binary.
        if (output.cut) {
            // Too large to show line by line: the header alone, marked binary.
            std::optional<GitPatch> patch = GitPatch::parse(output.data.left(4096));
            if (!patch)
                patch = GitPatch{};
            patch->hunks.clear();
            patch->isBinary = true;
            return done(std::move(patch));
        }
        done(GitPatch::parse(output.data));
    });
}

// ---- branches, history, blame, stashes

void GitRepository::hasRemote(QObject* context, Reply<bool> done) const
{
    // Any name printed means there is a remote. A git that could not start leaves no output and so
    // answers false.
    run({QStringLiteral("remote")}, {}, context,
        [done = std::move(done)](const Output& output) { done(!output.data.trimmed().isEmpty()); });
}

void GitRepository::branches(QObject* context, Reply<QList<Branch>> done) const
{
    // NULs part the three fields and line ends the branches; parseBranches() relies on this order.
    run({QStringLiteral("branch"), QStringLiteral("--all"), QStringLiteral("--format=%(HEAD)%00%(refname:short)%00%(refname)")},
        {}, context, [done = std::move(done)](const Output& output) { done(parseBranches(output.data)); });
}

void GitRepository::switchTo(const Branch& branch, QObject* context, Done done) const
{
    // A name git would read as an option ("--orphan=x") never reaches it.
    if (branch.name.startsWith(u'-'))
        return done(namingError());
    // Cut at the first slash only: "origin/feature/x" gives the local name "feature/x".
    const qsizetype slash = branch.name.indexOf(u'/');
    if (branch.isRemote && slash >= 0) {
        const QString local = branch.name.mid(slash + 1);
        // The local name is checked again, since "origin/-x" passes the test above and would leave
        // "-x".
        if (local.isEmpty() || local.startsWith(u'-'))
            return done(namingError());
        // Creates the local branch and sets it to track the remote one. If the name is taken git
        // refuses, and GitError's table has a sentence for that.
        return check({QStringLiteral("switch"), QStringLiteral("--track"), QStringLiteral("-c"), local, branch.name},
                     std::nullopt, false, context, std::move(done));
    }
    check({QStringLiteral("switch"), branch.name}, std::nullopt, false, context, std::move(done));
}

// Leaves the rules for names to git itself; only an empty name and one that would be read as an
// option are answered here, without a run.
void GitRepository::isValidBranchName(const QString& name, QObject* context, Reply<bool> done) const
{
    if (name.isEmpty() || name.startsWith(u'-'))
        return done(false);
    run({QStringLiteral("check-ref-format"), QStringLiteral("--branch"), name}, {}, context,
        [done = std::move(done)](const Output& output) { done(output.status == 0); });
}

void GitRepository::log(int limit, const std::optional<QString>& path, QObject* context,
                        Reply<QList<Commit>> done) const
{
    // The five fields and the two separators are what parseLog() expects; a change here needs the
    // same change there.
    QStringList arguments{QStringLiteral("log"), QStringLiteral("-n"), QString::number(limit),
                          QStringLiteral("--format=%H%x1f%h%x1f%an%x1f%at%x1f%s%x1e")};
    // --follow carries the history on across renames of the file and works for a single path only.
    if (path)
        arguments << QStringLiteral("--follow") << QStringLiteral("--") << *path;
    run(arguments, {}, context, [done = std::move(done)](const Output& output) {
        done(output.status == 0 ? parseLog(output.data) : QList<Commit>{});
    });
}

void GitRepository::filesChanged(const QString& hash, QObject* context, Reply<QList<Change>> done) const
{
    // Anything but a hex hash gets an empty list and never reaches git's command line.
    if (!isHex(hash))
        return done({});
    // The empty format leaves out the commit's header, so the output holds nothing but the codes
    // and paths parseNameStatus() reads.
    run({QStringLiteral("show"), QStringLiteral("--name-status"), QStringLiteral("--format="), QStringLiteral("-z"), hash},
        {}, context, [done = std::move(done)](const Output& output) { done(parseNameStatus(output.data)); });
}

void GitRepository::blame(const QString& path, int line, QObject* context, Reply<std::optional<BlameLine>> done) const
{
    const QString range = QString::number(line) + u',' + QString::number(line);
    run({QStringLiteral("blame"), QStringLiteral("--porcelain"), QStringLiteral("-L"), range, QStringLiteral("--"), path},
        {}, context, [done = std::move(done)](const Output& output) {
            done(output.status == 0 ? parseBlame(output.data) : std::nullopt);
        });
}

void GitRepository::stashes(QObject* context, Reply<QList<Stash>> done) const
{
    // The hash goes along with the message because an index alone shifts as soon as a stash is
    // added or dropped.
    run({QStringLiteral("stash"), QStringLiteral("list"), QStringLiteral("--format=%H%x1f%gs")}, {}, context,
        [done = std::move(done)](const Output& output) { done(parseStashes(output.data)); });
}

// Runs the verb only if the index still names the stash that was chosen. Say "stash@{1}" was
// picked and a new stash was pushed since: that one is now "stash@{2}", the hashes differ, and
// nothing is popped or dropped.
void GitRepository::checkStash(const Stash& stash, const QString& verb, QObject* context, Done done) const
{
    const GitRepository self = *this;
    const QString ref = stashRef(stash.index);
    run({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"), ref}, {}, context,
        [self, stash, verb, ref, context, done = std::move(done)](const Output& output) {
            const QString now = QString::fromUtf8(output.data).trimmed();
            // A stash without a hash cannot be compared and is refused like one that has moved.
            if (output.status != 0 || stash.hash.isEmpty() || now != stash.hash)
                return done(stashesMovedError());
            self.check({QStringLiteral("stash"), verb, ref}, std::nullopt, false, context, done);
        });
}

void GitRepository::popStash(const Stash& stash, QObject* context, Done done) const
{
    checkStash(stash, QStringLiteral("pop"), context, std::move(done));
}

void GitRepository::dropStash(const Stash& stash, QObject* context, Done done) const
{
    checkStash(stash, QStringLiteral("drop"), context, std::move(done));
}

// ---- the source-control operations' own commands

void GitRepository::commit(const QString& message, bool amend, QObject* context, Done done) const
{
    // The message travels on standard input, so its length, line breaks or a leading "-" do not
    // matter on the command line.
    QStringList arguments{QStringLiteral("commit"), QStringLiteral("--file=-")};
    if (amend)
        arguments << QStringLiteral("--amend");
    check(arguments, message.toUtf8(), false, context, std::move(done));
}

void GitRepository::push(bool setUpstream, QObject* context, Done done) const
{
    // HEAD pushes the current branch under its own name, and origin becomes its upstream, so a
    // later plain push knows where to go.
    const QStringList arguments = setUpstream ? QStringList{QStringLiteral("push"), QStringLiteral("--set-upstream"),
                                                            QStringLiteral("origin"), QStringLiteral("HEAD")}
                                              : QStringList{QStringLiteral("push")};
    check(arguments, std::nullopt, true, context, std::move(done));
}

void GitRepository::pull(QObject* context, Done done) const
{
    // Without a pull.rebase of the person's own, git refuses to join diverged branches; the
    // pull then merges, as it did before git asked. A configured choice is left to git.
    const GitRepository self = *this;
    const QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    run({QStringLiteral("config"), QStringLiteral("--get"), QStringLiteral("pull.rebase")}, {}, context,
        [self, guard, guarded, done = std::move(done)](const Output& output) {
            // A null context from the start is fine and goes on; only one that existed and has
            // since been destroyed stops the pull.
            if (guarded && !guard)
                return;
            QStringList arguments{QStringLiteral("pull")};
            // git config --get ends with 1 when the key is not set. Status 0 means the person has
            // chosen, and the plain pull follows that choice.
            if (output.status == 1)
                arguments << QStringLiteral("--no-rebase");
            self.check(arguments, std::nullopt, true, guard, done);
        });
}

// --prune also removes the remote-tracking branches whose branch no longer exists on the remote.
void GitRepository::fetch(QObject* context, Done done) const
{
    check({QStringLiteral("fetch"), QStringLiteral("--prune")}, std::nullopt, true, context, std::move(done));
}

// The ":(exclude)" path works only as pathspec magic, so this run turns on the last option,
// pathspecMagic, which undoes the literal setting of environment(). check() has no way to pass
// that, hence the direct run.
void GitRepository::stash(QObject* context, Done done) const
{
    // The app's own untracked ".tessary" stays: it is rewritten while the stash is away, and
    // popping untracked files over it would then fail.
    run({QStringLiteral("stash"), QStringLiteral("push"), QStringLiteral("--include-untracked"), QStringLiteral("--"),
         QStringLiteral(":(exclude).tessary")},
        {std::nullopt, false, false, 0, true}, context,
        [done = std::move(done)](const Output& output) { done(checked(output)); });
}

void GitRepository::createBranch(const QString& name, QObject* context, Done done) const
{
    // A name such as "--orphan" would be read as an option, so it is turned away before git
    // starts.
    if (name.isEmpty() || name.startsWith(u'-'))
        return done(namingError());
    check({QStringLiteral("switch"), QStringLiteral("-c"), name}, std::nullopt, false, context, std::move(done));
}

// Gives back the raw output instead of a GitError, so the caller has to look at the status itself.
void GitRepository::init(QObject* context, Reply<Output> done) const
{
    run({QStringLiteral("init")}, {std::nullopt, false, false, 0}, context, std::move(done));
}

// Made without a git run, so there is no text of git's to show and the detail stays empty.
GitError GitRepository::namingError() { return {UIText::l(QStringLiteral("ブランチの名前に使えない文字があります。")), {}}; }

// The answer of checkStash() when the chosen stash is no longer at its index; here too the detail
// is empty.
GitError GitRepository::stashesMovedError()
{
    return {UIText::l(QStringLiteral("スタッシュの一覧が変わりました。読み直したので、もう一度選んでください。")), {}};
}

} // namespace wexly
