// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/ActionRow.h"

#include "domain/core/EnumNames.h"
#include "domain/core/Uuid.h"
#include "domain/session/SessionText.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace wexly {

namespace {

// toString() and fromString() for the action kind both use this table, so changing a spelling
// changes what is written and what is accepted at the same time.
const char* const kindNames[] = {"read", "readBoard", "search", "trial", "inspect", "put",
                                 "connect", "edit", "run", "ask", "undo", "error"};
const char* const statusNames[] = {"running", "finished", "timedOut", "stopped", "failedToStart"};

// Names compared with the first word of a stage, case-sensitively and without any path handling:
// "ls -l" matches, "/bin/ls -l" does not and ends up as not read-only. find is listed too, but
// stageIsReadOnly() looks at its arguments before accepting it.
const QSet<QString>& readOnlyCommands()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* name :
             {"ls",     "find",     "fd",      "grep",  "egrep",    "rg",       "ag",      "cat",   "head",   "tail",
              "wc",     "which",    "whereis", "pwd",   "echo",     "printf",   "file",    "stat",  "du",     "df",
              "tree",   "awk",      "sort",    "uniq",  "cut",      "tr",       "diff",    "cmp",   "env",    "printenv",
              "type",   "basename", "dirname", "realpath", "readlink", "jq",    "less",    "more",  "nl",     "column",
              "true",   "cd",       "test",    "date",  "whoami",   "uname",    "sw_vers", "mdfind", "otool", "nm",
              "strings", "lipo",    "plutil",  "xxd",   "hexdump",  "od",       "comm",    "tac"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return names;
}

// For tools whose effect depends on the subcommand, so the first word alone can't decide. "git
// log" is listed, while "git push" matches no entry and is refused.
const char* const readOnlyPrefixes[] = {
    "git status",   "git log",       "git diff",        "git show",     "git branch",
    "git remote",   "git blame",     "git ls-files",    "git rev-parse", "git grep",
    "git describe", "git tag -l",    "git config --get", "sed -n",      "defaults read",
    "xcodebuild -list", "xcodebuild -showBuildSettings", "swift package describe", "npm ls", "npm view",
    "npm list",     "pip show",      "pip list",        "brew list",    "brew info",
    "xcrun simctl list",
};

QStringList words(QStringView stage)
{
    QStringList result;
    for (const QStringView word : stage.split(u' ', Qt::SkipEmptyParts))
        result.append(word.toString());
    return result;
}

// Judges one stage of a pipeline or command list and falls through to false, so an unknown command
// counts as not read-only. It expects the text prepared by commandIsReadOnly(), with the ends
// trimmed and quoted parts already blanked.
bool stageIsReadOnly(QString stage)
{
    if (stage.startsWith(u"sudo "))
        return false;
    // xargs runs another command, so that command is what gets judged. "xargs -0 grep foo" loses
    // xargs and the option and goes on as "grep foo"; "xargs -0 rm" goes on as "rm" and is
    // refused. With nothing left there is no command to judge, and the stage passes.
    if (stage.startsWith(u"xargs")) {
        QStringList rest = words(stage);
        rest.removeFirst();
        while (!rest.isEmpty() && rest.first().startsWith(u'-'))
            rest.removeFirst();
        if (rest.isEmpty())
            return true;
        stage = rest.join(u' ');
    }
    const QStringList parts = words(stage);
    if (parts.isEmpty())
        return true;
    const QString& name = parts.first();
    // Has to come before the general checks, as sed gets a stricter rule: the stage must begin
    // with "sed -n" and must not contain " -i", which edits files in place.
    if (name == u"sed")
        return !stage.contains(u" -i") && stage.startsWith(u"sed -n");
    if (readOnlyCommands().contains(name)) {
        if (name != u"find")
            return true;
        if (stage.contains(u"-delete"))
            return false;
        if (!stage.contains(u"-exec"))
            return true;
        // An -exec is accepted when it is followed directly by one of these three readers.
        // "-execdir" also contains "-exec" but not "-exec grep", so it is refused unless one of
        // the accepted forms appears as well.
        return stage.contains(u"-exec grep") || stage.contains(u"-exec cat") || stage.contains(u"-exec head");
    }
    // Exactly two words, so "node --version" passes for a tool that is on no list, while "node
    // --version x" goes on to the prefixes.
    if (parts.size() == 2) {
        static const QStringList versionWords{QStringLiteral("--version"), QStringLiteral("-v"), QStringLiteral("-V"),
                                              QStringLiteral("version"), QStringLiteral("--help"), QStringLiteral("-h")};
        if (versionWords.contains(parts[1]))
            return true;
    }
    for (const char* prefix : readOnlyPrefixes) {
        const QLatin1StringView p(prefix);
        // The prefix must end at a word boundary: "git log --oneline" has a space right after the
        // 7 characters of "git log" and matches, "git logs" does not. The size test comes first so
        // that the index stays in range.
        if (stage == p || (stage.startsWith(p) && stage.size() > p.size() && stage[p.size()] == u' '))
            return true;
    }
    return false;
}

bool isStageBreak(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

QString trimmedStage(QStringView stage)
{
    qsizetype start = 0;
    qsizetype end = stage.size();
    while (start < end && isStageBreak(stage[start]))
        ++start;
    while (end > start && isStageBreak(stage[end - 1]))
        --end;
    return stage.sliced(start, end - start).toString();
}

} // namespace

// Fills only the fields common to every row; path, changeID, output and status keep their
// defaults.
ActionRow ActionRow::make(Kind kind, QString text, QList<QUuid> nodeIDs)
{
    ActionRow row;
    row.id = newUuid();
    row.kind = kind;
    row.text = std::move(text);
    row.nodeIDs = std::move(nodeIDs);
    return row;
}

// Counts the rows by kind and builds one sentence in a fixed order, whatever the order of the
// rows. Kinds such as put or run are not counted, and a list with nothing counted gives an empty
// string.
QString ActionRow::summary(const QList<ActionRow>& rows)
{
    qint64 readBoard = 0, read = 0, search = 0, inspect = 0, trial = 0;
    for (const ActionRow& row : rows) {
        switch (row.kind) {
        case Kind::readBoard:
            ++readBoard;
            break;
        case Kind::read:
            ++read;
            break;
        case Kind::search:
            ++search;
            break;
        case Kind::inspect:
            ++inspect;
            break;
        case Kind::trial:
            ++trial;
            break;
        default:
            break;
        }
    }
    struct Phrase {
        const char* continuing;
        const char* final;
        qint64 count;
        bool numbered;
    };
    QList<Phrase> phrases;
    if (readBoard == 1)
        phrases.append({"ボードを読み", "ボードを読んだ", 1, false});
    else if (readBoard > 1)
        phrases.append({"ボードを %lld 回読み", "ボードを %lld 回読んだ", readBoard, true});
    if (read > 0)
        phrases.append({"ファイルを %lld 件読み", "ファイルを %lld 件読んだ", read, true});
    if (search > 0)
        phrases.append({"%lld 回探し", "%lld 回探した", search, true});
    if (inspect > 0)
        phrases.append({"コマンドを %lld 回打ち", "コマンドを %lld 回打った", inspect, true});
    if (trial > 0)
        phrases.append({"置き方を %lld 回試し", "置き方を %lld 回試した", trial, true});
    if (phrases.isEmpty())
        return {};
    QStringList parts;
    for (qsizetype i = 0; i < phrases.size(); ++i) {
        const Phrase& phrase = phrases[i];
        // Japanese uses a connecting verb form until the last phrase. One readBoard and two read
        // rows give "ボードを読み" and then "ファイルを 2 件読んだ"; a single phrase goes straight to the final
        // form.
        const char* key = i + 1 < phrases.size() ? phrase.continuing : phrase.final;
        parts.append(phrase.numbered ? SessionText::localized(key, {QString::number(phrase.count)})
                                     : SessionText::localized(key));
    }
    return parts.join(localizedText("list.separator", "、"));
}

// Masks what is harmless, refuses what remains of redirection, then splits the rest into stages
// that must all pass. For grep "a|b" src 2>/dev/null | head -5, the quoted text becomes '' and the
// redirect disappears, leaving the stages "grep '' src" and "head -5", so the result is true.
bool ActionRow::commandIsReadOnly(const QString& command)
{
    // Looks at the raw text before quotes are masked, because a shell still runs command
    // substitution inside double quotes and the masking would hide it.
    if (command.contains(u"$(") || command.contains(u'`'))
        return false;
    static const QRegularExpression quoted(QStringLiteral(R"('[^']*'|"[^"]*")"));
    static const QRegularExpression quietRedirect(QStringLiteral(R"(\d?&?>>?\s*/dev/null|\d>&\d)"));
    QString copy = command;
    copy.replace(quoted, QStringLiteral("''"));
    // Has to run before the split and the test for ">": the "&" in "2>&1" would otherwise count as
    // a separator, and its ">" as a write to a file.
    copy.remove(quietRedirect);
    if (copy.contains(u'>') || copy.contains(u'`') || copy.contains(u"$("))
        return false;
    QStringList stages;
    qsizetype start = 0;
    // Runs one step past the last character so that the final stage is added without a separator
    // after it. "&&" and "||" need no special case: the empty piece between the two characters is
    // skipped.
    for (qsizetype i = 0; i <= copy.size(); ++i) {
        if (i == copy.size() || copy[i] == u'|' || copy[i] == u';' || copy[i] == u'&') {
            const QString stage = trimmedStage(QStringView(copy).sliced(start, i - start));
            if (!stage.isEmpty())
                stages.append(stage);
            start = i + 1;
        }
    }
    // An empty command, or one made only of separators, has nothing to judge and is not reported
    // as read-only.
    if (stages.isEmpty())
        return false;
    for (const QString& stage : stages) {
        if (!stageIsReadOnly(stage))
            return false;
    }
    return true;
}

// Each optional goes in as its value or a default, together with whether it is set, so a missing
// path and an empty one feed different input to the hash. A missing status is entered as kind -1
// with exit code 0.
size_t qHash(const ActionRow& row, size_t seed) noexcept
{
    return qHashMulti(seed, row.id, int(row.kind), row.text, row.nodeIDs, row.path.value_or(QString()),
                      row.path.has_value(), row.changeID.value_or(QUuid()), row.changeID.has_value(),
                      row.output.value_or(QString()), row.output.has_value(),
                      row.status ? int(row.status->kind) : -1, row.status ? row.status->exitCode : 0);
}

QString toString(ActionRow::Kind kind)
{
    return enumName(kind, kindNames);
}

bool fromString(QStringView text, ActionRow::Kind& out)
{
    return enumFromName(text, out, kindNames);
}

QString toString(CommandStatus::Kind kind)
{
    return enumName(kind, statusNames);
}

} // namespace wexly
