// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/CommandTool.h"

#include "domain/project/AIExclusionRules.h"
#include "domain/slides/Graphemes.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace wexly::CommandTool {

namespace {

// Judges a shell command line from its text alone and lists the kinds of risk found. risks splits
// the line into word lists with commands, lets classify add to one shared set for each of them,
// then matches a few patterns against the raw line. classify peels off prefixes such as sudo and
// env, and goes back to commands and to itself for code given to a shell, to eval or to find.
// Risks are only added, never taken back, so one command can carry several. The depth limit keeps
// nested commands from recursing without end.
constexpr int depthLimit = 3;

using Risks = QSet<CommandRisk>;

// The word lists and patterns the checks share. Program names and phrases are in lower case
// because classify lowers the name and the line before comparing them. Wrappers, admins, options
// and secret folders are compared with the word as written, so case matters there.
struct Tables {
    QSet<QString> shells{"sh", "bash", "zsh", "dash", "ksh", "fish"};
    // Programs that run the words after them as a command. classify removes them to reach the
    // command that does the work.
    QSet<QString> wrappers{"env",     "nohup", "time",     "exec",     "command", "builtin", "nice",
                           "caffeinate", "stdbuf", "timeout", "gtimeout", "xargs",   "arch",    "noglob"};
    QSet<QString> admins{"sudo", "doas", "pkexec", "run0"};
    QSet<QString> network{"curl", "wget", "nc",    "ncat", "netcat", "socat", "telnet", "ssh",  "scp",
                          "sftp", "ftp",  "http",  "https", "xh",    "aria2c", "mail",  "mailx", "sendmail"};
    // Matched by starts from the beginning of the line, so a single word such as "vercel" covers
    // each of its subcommands, while "npm publish" leaves "npm install" alone.
    QStringList publishing{"npm publish",    "yarn publish",     "pnpm publish",    "gem push",
                           "cargo publish",  "twine upload",     "pod trunk push",  "docker push",
                           "firebase deploy", "wrangler deploy", "wrangler publish", "vercel",
                           "netlify deploy", "aws s3 cp",        "aws s3 sync",     "aws s3 mv",
                           "gsutil cp",      "gsutil rsync",     "gcloud storage cp", "gh gist",
                           "gh release",     "gh api",           "gh pr create",    "gh issue create",
                           "gh repo create", "xcrun notarytool submit", "xcrun altool"};
    QSet<QString> removers{"rm", "rmdir", "unlink", "shred", "srm", "trash", "dd", "mkfs"};
    QSet<QString> databases{"sqlite3", "psql",  "mysql", "mariadb", "redis-cli",
                            "mongosh", "mongo", "sqlcmd", "duckdb", "clickhouse-client"};
    QSet<QString> systemTools{"launchctl", "kill",     "killall",   "pkill",    "shutdown",   "reboot",   "halt",
                              "diskutil",  "crontab",  "systemsetup", "networksetup", "scutil", "pmset",  "csrutil",
                              "spctl",     "tccutil",  "osascript", "chown",    "nvram",      "softwareupdate",
                              "profiles",  "systemctl", "loginctl", "gsettings", "dconf",     "nmcli",    "mount",
                              "umount"};
    QStringList secretCommands{"printenv",
                               "gcloud auth print-access-token",
                               "gcloud auth print-identity-token",
                               "gcloud auth application-default print-access-token",
                               "gh auth token",
                               "op read",
                               "op item get",
                               "aws configure get",
                               "aws configure export-credentials",
                               "aws sts get-session-token",
                               "firebase login:ci",
                               "git credential",
                               "git config --get credential",
                               "npm token",
                               "vault read",
                               "vault kv get",
                               "doppler secrets",
                               "secret-tool",
                               "pass"};
    QSet<QString> secretFolders{".ssh", ".aws", ".gnupg", ".kube", "Keychains", "keyrings", ".password-store"};
    QStringList secretFiles;
    // Options that take the next word as their value. Without this list "sudo -u bob rm x" would
    // be read as a command named bob.
    QSet<QString> adminOptions{"-u", "-g", "-h", "-p", "-C"};
    // The same for wrappers: "nice -n 10 make" has to lose both -n and 10 before make is seen.
    QSet<QString> wrapperOptions{"-n", "-I", "-L", "-P", "-s", "-E", "-d", "-u", "-S"};
    QSet<QString> findActions{"-exec", "-execdir", "-ok", "-okdir"};
    QStringList interpreters{"python", "node", "ruby", "perl", "php", "deno", "bun", "osascript"};
    QSet<QString> inlineOptions{"-c", "-e", "--eval"};
    QSet<QString> diskVerbs{"zerodisk", "randomdisk", "secureerase", "reformat", "partitiondisk"};
    QStringList databasePhrases{"drop database", "drop table", "drop schema", "truncate", "delete from", "flushall",
                                "flushdb"};
    QStringList servicePhrases{"brew services"};
    QSet<QString> defaultsVerbs{"write", "delete", "import", "rename"};
    // A download whose output goes straight into a shell or an interpreter, with or without sudo.
    // No other pipe, semicolon or ampersand may stand between the download and that pipe.
    QRegularExpression downloadPiped{
        QStringLiteral(R"((curl|wget)\b[^|;&]*\|\s*(sudo\s+)?(sh|bash|zsh|python3?|node|ruby|perl)\b)")};
    // The reverse form, where a shell is handed a download through $( ), <( ) or backticks, as in
    // bash -c "$(curl ...)".
    QRegularExpression downloadFed{QStringLiteral(R"((sh|bash|zsh)\b[^|;&]*(\$\(|<\(|`)\s*(curl|wget)\b)")};
    // Matches variables whose names contain one of these words in capitals, in the forms
    // $GITHUB_TOKEN and ${API_KEY}.
    QRegularExpression secretVariable{QStringLiteral(R"(\$\{?[A-Za-z0-9_]*(KEY|TOKEN|SECRET|PASSWORD|PASSWD|CREDENTIAL))")};
    // This pattern and the next are tried only on code given inline to an interpreter. They
    // recognise common library calls by name and do not parse the code.
    QRegularExpression networkCode{QStringLiteral(
        R"(urllib|requests\.|http\.client|socket|fetch\(|https?\.(request|get)|net/http|open-uri|smtplib|ftplib|URLSession)")};
    QRegularExpression deletingCode{QStringLiteral(
        R"(os\.remove|os\.unlink|shutil\.rmtree|unlinkSync|rmSync|rmdirSync|FileUtils\.rm|File\.delete)")};

    Tables()
    {
        for (const QString& pattern : AIExclusion::builtIn())
            if (!pattern.startsWith(QStringLiteral("**/")))
                secretFiles.append(pattern);
        secretFiles += QStringList{"id_ecdsa*",   "id_dsa*",       ".envrc",         ".netrc",
                                   ".npmrc",      ".pypirc",       ".git-credentials", "*.keychain",
                                   "*.keychain-db", "*.p8",        "*.ovpn",         ".htpasswd",
                                   "credentials", "credentials.json", "service-account*.json",
                                   "GoogleService-Info.plist", "google-services.json"};
    }
};

const Tables& tables()
{
    // Built on the first call, which C++ makes safe across threads, and constant afterwards, so
    // the patterns are not created anew for each command.
    static const Tables instance;
    return instance;
}

// The line equals a phrase or begins with one and a blank.
bool starts(const QString& line, const QStringList& phrases)
{
    // A phrase has to end at a word boundary: "vercel" matches "vercel" and "vercel --prod" but
    // not "vercelx".
    for (const QString& phrase : phrases)
        if (line == phrase || (line.startsWith(phrase) && line.size() > phrase.size() && line[phrase.size()] == u' '))
            return true;
    return false;
}

QString lastComponent(QString word)
{
    // Trailing slashes go first, otherwise "/usr/bin/" would give an empty name instead of bin. A
    // word without a slash comes back whole, because lastIndexOf returns -1 and the cut then
    // starts at 0.
    while (word.endsWith(QLatin1Char('/')))
        word.chop(1);
    return word.mid(word.lastIndexOf(QLatin1Char('/')) + 1);
}

void dropFlags(QStringList& words, const QSet<QString>& taking)
{
    // Removes leading options until a plain word or a lone "-" comes first. With -n in the taking
    // set, "-n 10 -x make" leaves make. The joined form "-n10" is not in the set, so it goes alone
    // and no value is taken after it.
    while (!words.isEmpty()) {
        const QString word = words.first();
        if (!word.startsWith(QLatin1Char('-')) || word == u"-")
            return;
        words.removeFirst();
        if (taking.contains(word) && !words.isEmpty())
            words.removeFirst();
    }
}

bool readsAsNumber(const QString& text)
{
    if (text.isEmpty() || text.trimmed() != text)
        return false;
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

bool isSecretPath(const QString& word)
{
    const Tables& t = tables();
    QString text = word;
    // In "--key=dir/.netrc" only the part after the equals sign is a path.
    if (text.startsWith(QLatin1Char('-')) && text.contains(QLatin1Char('=')))
        text = text.mid(text.indexOf(QLatin1Char('=')) + 1);
    // Some programs mark a file argument with "@", as in "curl -d @.netrc", and the mark would
    // hide the file's name from the checks below.
    while (text.startsWith(QLatin1Char('@')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('@')))
        text.chop(1);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    // A plain option, or a word that was nothing but marks and slashes, names no file.
    if (text.isEmpty() || text.startsWith(QLatin1Char('-')))
        return false;
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A folder must match as a whole part at any depth: "~/.ssh/config" is caught, "my.ssh/config"
    // is not.
    for (const QString& part : parts)
        if (t.secretFolders.contains(part))
            return true;
    // These places are several parts long, so the lookup of single parts above cannot find them.
    if (text.contains(QStringLiteral(".config/gcloud")) || text.contains(QStringLiteral(".config/gh")) ||
        text.contains(QStringLiteral(".docker/config.json")))
        return true;
    // Only the file's own name is tested here: "server/.netrc" is looked up as ".netrc".
    return AIExclusion::isExcluded(parts.isEmpty() ? text : parts.last(), t.secretFiles);
}

// Whether a word names a place outside the project folder, where the run starts: the home
// folder, a path climbing out with "..", or an absolute path other than the system's shared
// folders. Reading there may reach anything the person keeps.
bool leavesProject(const QString& word)
{
    QString text = word;
    // An option counts only through its value: "--out=../x" is judged as "../x", and "-v" names no
    // place.
    if (text.startsWith(QLatin1Char('-'))) {
        if (!text.contains(QLatin1Char('=')))
            return false;
        text = text.mid(text.indexOf(QLatin1Char('=')) + 1);
    }
    // An address with a scheme is not a path on this machine, although it contains slashes.
    if (text.isEmpty() || text.contains(QStringLiteral("://")))
        return false;
    if (text.startsWith(QLatin1Char('~')) || text.startsWith(QStringLiteral("$HOME")) ||
        text.startsWith(QStringLiteral("${HOME}")))
        return true;
    // Compared part by part, so "a/../b" counts as climbing out while the file name "a..b" does
    // not.
    if (text.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return true;
    // Other relative paths start in the project folder and stay below it.
    if (!text.startsWith(QLatin1Char('/')))
        return false;
    static const QStringList shared{QStringLiteral("/dev"), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
                                    QStringLiteral("/usr"), QStringLiteral("/bin"), QStringLiteral("/sbin"),
                                    QStringLiteral("/lib"), QStringLiteral("/lib32"), QStringLiteral("/lib64"),
                                    QStringLiteral("/opt")};
    // The slash is added so that a folder with a similar name does not pass: "/usr/share/x" is
    // shared, "/usrdata/x" is not.
    for (const QString& folder : shared)
        if (text == folder || text.startsWith(folder + QLatin1Char('/')))
            return false;
    return true;
}

void classifyGit(QStringList words, Risks& risks)
{
    // Steps over git's global options to reach the subcommand. -C and -c also take a value, so
    // "git -C dir push" is still read as push.
    while (!words.isEmpty() && words.first().startsWith(QLatin1Char('-'))) {
        const QString option = words.takeFirst();
        if ((option == u"-C" || option == u"-c") && !words.isEmpty())
            words.removeFirst();
    }
    if (words.isEmpty())
        return;
    // Only the subcommand is lowered. The arguments keep their case because git tells -d from -D
    // and -s from -S.
    const QString sub = words.takeFirst().toLower();
    const QStringList& args = words;
    const auto any = [&](const std::function<bool(const QString&)>& test) {
        return std::any_of(args.begin(), args.end(), test);
    };
    if (sub == u"push") {
        risks.insert(CommandRisk::sendsOut);
        // Forcing replaces commits on the remote. The "--force" prefix also covers
        // "--force-with-lease", and a refspec such as "+main" forces that one branch without any
        // option.
        if (any([](const QString& a) { return a == u"-f" || a.startsWith(u"--force") || (a.startsWith(u'+') && a.size() > 1); }))
            risks.insert(CommandRisk::history);
        // A refspec with nothing before the colon, such as ":old", deletes that branch on the
        // remote.
        if (any([](const QString& a) { return a == u"-d" || a == u"--delete" || (a.startsWith(u':') && a.size() > 1); }))
            risks.insert(CommandRisk::deletes);
    } else if (sub == u"send-email") {
        risks.insert(CommandRisk::sendsOut);
    } else if (sub == u"clean") {
        risks.insert(CommandRisk::deletes);
    } else if (sub == u"reset") {
        // A reset can move the branch, which touches history. With --hard it also throws away
        // uncommitted work, so both risks are added.
        risks.insert(CommandRisk::history);
        if (args.contains(QStringLiteral("--hard")))
            risks.insert(CommandRisk::deletes);
    } else if (sub == u"checkout") {
        // These forms overwrite changed files in the working tree. Plainly switching to a branch
        // adds no risk.
        if (any([](const QString& a) { return a == u"--" || a == u"." || a == u"-f" || a == u"--force"; }))
            risks.insert(CommandRisk::deletes);
    } else if (sub == u"restore") {
        const bool staged = args.contains(QStringLiteral("--staged")) || args.contains(QStringLiteral("-S"));
        const bool worktree = args.contains(QStringLiteral("--worktree")) || args.contains(QStringLiteral("-W"));
        // Only a restore limited to the index is let through. "git restore a" and "git restore
        // --staged --worktree a" both replace the file itself, so its uncommitted changes are
        // lost.
        if (!(staged && !worktree))
            risks.insert(CommandRisk::deletes);
    } else if (sub == u"stash") {
        // Only the first argument is looked at, since that is where stash takes its action.
        if (!args.isEmpty() && (args.first() == u"drop" || args.first() == u"clear"))
            risks.insert(CommandRisk::deletes);
    } else if (sub == u"branch" || sub == u"tag") {
        if (any([](const QString& a) { return a == u"-d" || a == u"-D" || a == u"--delete"; }))
            risks.insert(CommandRisk::deletes);
    } else if (sub == u"commit" || sub == u"rebase" || sub == u"merge" || sub == u"cherry-pick" || sub == u"revert" ||
               sub == u"am" || sub == u"filter-branch" || sub == u"filter-repo" || sub == u"replace") {
        risks.insert(CommandRisk::history);
    }
}

void classify(QStringList words, Risks& risks, int depth)
{
    // Depths 0 to 3 are judged. Anything nested deeper adds no risk, which ends the recursion
    // through shells, eval and find.
    if (depth > depthLimit)
        return;
    const Tables& t = tables();
    // Peels prefixes off until the command itself comes first. For "FOO=1 sudo -u bob env rm x"
    // the assignment goes, sudo adds the admin risk and takes -u bob with it, env goes, and rm x
    // remains to be judged.
    while (!words.isEmpty()) {
        const QString first = words.first();
        const QString component = lastComponent(first);
        // An assignment before a command only sets its environment. Words starting with "-" or "="
        // are not assignments and stay.
        if (first.contains(QLatin1Char('=')) && !first.startsWith(QLatin1Char('-')) && !first.startsWith(QLatin1Char('='))) {
            words.removeFirst();
            continue;
        }
        if (component == u"su") {
            risks.insert(CommandRisk::admin);
            // The words after su name a user and options, not a command, so reading stops here.
            return;
        }
        if (t.admins.contains(component)) {
            risks.insert(CommandRisk::admin);
            words.removeFirst();
            // The options have to go together with the program, or the next round would take an
            // option for the command.
            dropFlags(words, t.adminOptions);
            continue;
        }
        if (t.wrappers.contains(component)) {
            words.removeFirst();
            dropFlags(words, t.wrapperOptions);
            // timeout takes a duration before the command. In "timeout 10s rm x" the unit is
            // trimmed from 10s, the rest reads as a number, and rm becomes the first word. A word
            // that is no number is kept as the command.
            if ((component == u"timeout" || component == u"gtimeout") && !words.isEmpty()) {
                QString duration = words.first();
                const auto unit = [](QChar c) { return c == u's' || c == u'm' || c == u'h' || c == u'd'; };
                while (!duration.isEmpty() && unit(duration.front()))
                    duration.remove(0, 1);
                while (!duration.isEmpty() && unit(duration.back()))
                    duration.chop(1);
                if (readsAsNumber(duration))
                    words.removeFirst();
            }
            // env with nothing after it prints the whole environment, where keys and tokens are
            // often kept.
            if (component == u"env" && words.isEmpty())
                risks.insert(CommandRisk::secrets);
            continue;
        }
        break;
    }
    // A line of assignments alone, or a prefix with no command, ends here and keeps the risks
    // added so far.
    if (words.isEmpty())
        return;
    // Path and case are dropped from the name, so "/bin/rm" and "rm" are judged alike. rest keeps
    // its case for options and paths, while line is lowered for the phrase lists.
    const QString name = lastComponent(words.first()).toLower();
    const QStringList rest = words.mid(1);
    const QString line = (QStringList{name} + rest).join(QLatin1Char(' ')).toLower();
    const auto anyRest = [&](const std::function<bool(const QString&)>& test) {
        return std::any_of(rest.begin(), rest.end(), test);
    };

    if (t.shells.contains(name)) {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QString& word = rest[i];
            // Short options can be joined, so "bash -lc" counts as -c too. Long options are
            // excluded because names such as --norc contain a c without meaning it.
            if (word.startsWith(QLatin1Char('-')) && !word.startsWith(QStringLiteral("--")) && word.contains(QLatin1Char('c'))) {
                if (i + 1 < rest.size()) {
                    // The script after -c is a command line of its own: it is split again and each
                    // command in it is judged one level deeper.
                    for (const QStringList& inner : commands(rest[i + 1], depth + 1))
                        classify(inner, risks, depth + 1);
                    // The words after the script are its arguments, so the checks below are not
                    // applied to this command. A shell started without -c does go on to them.
                    return;
                }
                break;
            }
        }
    }
    if (name == u"eval") {
        // The words have already lost their outer quotes, so joining and splitting them again
        // reads the text a second time, as eval does.
        for (const QStringList& inner : commands(rest.join(QLatin1Char(' ')), depth + 1))
            classify(inner, risks, depth + 1);
        return;
    }
    if (name == u"find") {
        if (rest.contains(QStringLiteral("-delete")))
            risks.insert(CommandRisk::deletes);
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (!t.findActions.contains(rest[i]))
                continue;
            qsizetype j = i + 1;
            QStringList run;
            // The inner command runs to ";" or "+" or to the end of the words. commands breaks the
            // line at braces, so "find . -exec rm {} +" arrives as find . -exec rm, and the inner
            // command is just rm.
            while (j < rest.size() && rest[j] != u";" && rest[j] != u"+")
                run.append(rest[j++]);
            classify(run, risks, depth + 1);
            // The loop's own step then passes the terminator, so a second -exec in the same find
            // is judged too.
            i = j;
        }
    }
    // Compared by prefix so that versioned names such as python3 are recognised.
    const bool interpreter = std::any_of(t.interpreters.begin(), t.interpreters.end(),
                                         [&](const QString& prefix) { return name.startsWith(prefix); });
    if (interpreter && anyRest([&](const QString& w) { return t.inlineOptions.contains(w); })) {
        const QString code = rest.join(QLatin1Char(' '));
        if (t.networkCode.match(code).hasMatch())
            risks.insert(CommandRisk::sendsOut);
        if (t.deletingCode.match(code).hasMatch())
            risks.insert(CommandRisk::deletes);
        // The AppleScript phrase that makes a shell command run with raised rights, which can
        // reach this check through osascript -e.
        if (code.contains(QStringLiteral("administrator privileges")))
            risks.insert(CommandRisk::admin);
    }
    if (t.network.contains(name) || starts(line, t.publishing))
        risks.insert(CommandRisk::sendsOut);
    if (name == u"rsync") {
        // A colon in a word that is not an option marks a remote place, as in "host:dir". A copy
        // between local folders stays without this risk.
        if (anyRest([](const QString& w) { return !w.startsWith(u'-') && w.contains(u':'); }))
            risks.insert(CommandRisk::sendsOut);
        // rsync's --delete options remove files at the destination that the source lacks. The
        // prefix covers variants such as --delete-after.
        if (anyRest([](const QString& w) { return w.startsWith(u"--delete"); }))
            risks.insert(CommandRisk::deletes);
    }
    if (name == u"open" && anyRest([](const QString& w) { return w.toLower().startsWith(u"http"); }))
        risks.insert(CommandRisk::sendsOut);
    // The separate test catches the names made for one file system, such as mkfs.ext4, which the
    // set does not list.
    if (t.removers.contains(name) || name.startsWith(QStringLiteral("mkfs.")))
        risks.insert(CommandRisk::deletes);
    if (name == u"diskutil" && !rest.isEmpty()) {
        // diskutil is also in systemTools, so it gets the system risk below in any case. This adds
        // deletion for the verbs that wipe or repartition.
        const QString verb = rest.first().toLower();
        if (verb.startsWith(QStringLiteral("erase")) || t.diskVerbs.contains(verb))
            risks.insert(CommandRisk::deletes);
    }
    // The phrase may stand anywhere in the lowered line, so "DROP TABLE x" inside a quoted
    // argument is found. Starting a database client without such a phrase adds no deletion risk.
    if (t.databases.contains(name) &&
        std::any_of(t.databasePhrases.begin(), t.databasePhrases.end(), [&](const QString& p) { return line.contains(p); }))
        risks.insert(CommandRisk::deletes);
    if (name == u"git")
        classifyGit(rest, risks);
    // set without arguments prints the shell's variables, much as a bare env does.
    if (starts(line, t.secretCommands) || (name == u"set" && rest.isEmpty()))
        risks.insert(CommandRisk::secrets);
    if (name == u"security" && !rest.isEmpty()) {
        const QString& verb = rest.first();
        // These verbs read, export or change keychain entries.
        if (verb.startsWith(u"find-") || verb.startsWith(u"dump-") || verb.startsWith(u"export") ||
            verb.startsWith(u"delete-") || verb.startsWith(u"add-"))
            risks.insert(CommandRisk::secrets);
    }
    // Applied to the arguments whatever the program is, because the file matters more than the
    // tool that opens it.
    if (anyRest(isSecretPath))
        risks.insert(CommandRisk::secrets);
    // Arguments of these name settings keys and devices, not files to read.
    const bool placesAreKeys = name == u"dconf" || name == u"gsettings" || name == u"mount" || name == u"umount";
    // cd without an argument goes to the home folder, which is outside the project just as a path
    // leading there is.
    if ((!placesAreKeys && anyRest(leavesProject)) || (name == u"cd" && rest.isEmpty()))
        risks.insert(CommandRisk::secrets);
    if (t.systemTools.contains(name) || starts(line, t.servicePhrases))
        risks.insert(CommandRisk::system);
    // Only verbs that change settings count, so "defaults read" passes.
    if (name == u"defaults" && !rest.isEmpty() && t.defaultsVerbs.contains(rest.first()))
        risks.insert(CommandRisk::system);
    if ((name == u"chmod" || name == u"chflags") &&
        anyRest([](const QString& w) { return w.startsWith(u'-') && w.contains(u'R'); }))
        risks.insert(CommandRisk::system);
    // d deletes one attribute and c clears them all. Looking inside the option also finds joined
    // forms such as "-rd".
    if (name == u"xattr" && anyRest([](const QString& w) { return w.startsWith(u'-') && (w.contains(u'd') || w.contains(u'c')); }))
        risks.insert(CommandRisk::system);
}

} // namespace

QList<QStringList> commands(const QString& line, int depth)
{
    // Nested commands are added as soon as they are met, so they come before the command that
    // holds them: "echo $(rm x)" gives rm x first, then echo $().
    QList<QStringList> result;
    if (depth > depthLimit)
        return result;
    // Works on whole graphemes, so a letter with combining marks stays together and a carriage
    // return with its line feed is one step.
    const Graphemes chars(line);
    QString word;
    // single and dbl tell which quotes are open now. quoted remembers that the current word had
    // quotes at all, so that "" still counts as an empty word.
    bool quoted = false, single = false, dbl = false;
    QStringList current;
    const auto endWord = [&] {
        if (!word.isEmpty() || quoted)
            current.append(word);
        word.clear();
        quoted = false;
    };
    const auto endCommand = [&] {
        endWord();
        // Separators in a row add no empty commands: in "a && b" the second ampersand finds
        // nothing collected.
        if (!current.isEmpty())
            result.append(current);
        current.clear();
    };
    const qsizetype n = chars.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView c = chars.at(i);
        // Must come first: inside single quotes the shell takes backslashes, dollars and backticks
        // literally, so nothing but the closing quote has a meaning.
        if (single) {
            if (chars.is(i, u'\''))
                single = false;
            else
                word += c;
            continue;
        }
        if (chars.is(i, u'\\') && i + 1 < n) {
            word += chars.at(++i);
            continue;
        }
        // Tested before the double-quote branch because the shell also runs substitutions inside
        // double quotes.
        if (chars.is(i, u'$') && i + 1 < n && chars.is(i + 1, u'(')) {
            // Starts on the opening parenthesis, so the count is 1 after the first step. In "$(a
            // (b) c)" it rises to 2 at the inner one, falls back to 1, and the last ")" ends the
            // search. Without a closing one the rest of the line is taken.
            qsizetype count = 0, j = i + 1;
            for (; j < n; ++j) {
                if (chars.is(j, u'('))
                    ++count;
                else if (chars.is(j, u')')) {
                    if (count == 1)
                        break;
                    --count;
                }
            }
            result += commands(chars.slice(i + 2, j).toString(), depth + 1);
            // The output is unknown, so a placeholder stands for it and keeps the outer word from
            // vanishing.
            word += QStringLiteral("$()");
            i = j; // the closing ")" or the end
            continue;
        }
        if (chars.is(i, u'`')) {
            // Backticks are not counted as parentheses are: the next one closes the substitution,
            // or the end of the line does.
            qsizetype j = i + 1;
            while (j < n && !chars.is(j, u'`'))
                ++j;
            result += commands(chars.slice(i + 1, j).toString(), depth + 1);
            i = j;
            continue;
        }
        // Blanks and separators are plain text here, so "a; b" in double quotes stays one word.
        if (dbl) {
            if (chars.is(i, u'"'))
                dbl = false;
            else
                word += c;
            continue;
        }
        if (chars.is(i, u'\'')) {
            single = true;
            quoted = true;
        } else if (chars.is(i, u'"')) {
            dbl = true;
            quoted = true;
        } else if (chars.is(i, u' ') || chars.is(i, u'\t') || chars.is(i, u'<') || chars.is(i, u'>')) {
            // A redirection ends the word but not the command. Its file therefore becomes one more
            // word of the same command and goes through the path checks in classify.
            endWord();
        } else if (chars.is(i, u'|') || chars.is(i, u';') || chars.is(i, u'&') || chars.is(i, u'\n') || c == u"\r\n" ||
                   chars.is(i, u'(') || chars.is(i, u')') || chars.is(i, u'{') || chars.is(i, u'}')) {
            // Parentheses and braces split as separators do, so "(cd a; rm b)" gives cd a and rm
            // b, each judged on its own.
            endCommand();
        } else {
            word += c;
        }
    }
    // Closes the last command, which has no separator after it. Text in a quote that was never
    // closed is kept as a word.
    endCommand();
    return result;
}

QList<CommandRisk> risks(const QString& line)
{
    const Tables& t = tables();
    Risks found;
    for (const QStringList& command : commands(line, 0))
        classify(command, found, 0);
    // Matched on the raw line because commands cuts it at the pipe, and the link between the
    // download and the shell is gone after that.
    if (t.downloadPiped.match(line).hasMatch() || t.downloadFed.match(line).hasMatch())
        found.insert(CommandRisk::runsDownloaded);
    // bash opens network connections through these paths. They have to be looked for here because
    // leavesProject treats /dev as a shared folder.
    if (line.contains(QStringLiteral("/dev/tcp")) || line.contains(QStringLiteral("/dev/udp")))
        found.insert(CommandRisk::sendsOut);
    if (t.secretVariable.match(line).hasMatch())
        found.insert(CommandRisk::secrets);
    // A QSet has no fixed order, so the result follows allCommandRisks and lists each risk once.
    // It is empty when nothing was found.
    QList<CommandRisk> out;
    for (CommandRisk risk : allCommandRisks())
        if (found.contains(risk))
            out.append(risk);
    return out;
}

} // namespace wexly::CommandTool
