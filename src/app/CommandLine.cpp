// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <QtCore/QFileInfo>

#include <iterator>
#include <span>

namespace wexly::CommandLine {

namespace {

// One row serves both parsing and help. The name is matched as a whole by ownOption(); a non-null
// value makes check() step over the next argument and is the placeholder that help() prints.
struct Option {
    const char* name;
    const char* value; // nullptr for a flag
    const char* meaning;
};

// Every option a reader of the program looks for, in the order "--help" lists them.
const Option options[] = {
    {"--help", nullptr, "print these options and exit"},
    {"--project", "DIR", "open the project folder DIR (the options below act on its window)"},
    {"--fresh-layout", nullptr, "fresh temporary folders for the local store and unsaved texts, no restored layouts"},
    {"--appearance", "NAME", "the appearance at start (aqua, darkAqua, vibrantLight, vibrantDark)"},
    {"--trace", "LIST", "write these trace categories to the trace log (url,completion,perf,lsp,wire)"},
    {"--off", "LIST", "switch these render features off, for diagnosis"},
    {"--count", nullptr, "count the rebuilds of node views, for diagnosis"},
    {"--window-frame", "L,T,W,H", "place the project window (left, top, width, height)"},
    {"--demo-seed", nullptr, "add four demonstration notes to the shown board"},
    {"--ask", "TEXT", "send TEXT to the AI panel"},
    {"--perf", "N", "run the performance probe with N notes"},
    {"--perf-zoom", "VALUE", "the zoom of the performance probe"},
    {"--script", "STEPS", "run these comma-separated script steps"},
    {"--snapshot", "FILE", "write a capture of the window to FILE"},
    {"--snapshot-delay", "SECONDS", "wait this long before the capture (2.5)"},
    {"--checks", nullptr, "record where the editor's tabs are, for scripted checks"},
    {"--shot-file", "FILE", "a capture file of a scripted run"},
    {"--showcase", nullptr, "a scripted showcase run (no first-run introduction)"},
    {"--home-size", "W,H", "the size of the home window"},
};

// Hooks for the tests, taken like the options above but left out of "--help".
const Option testHooks[] = {
    {"--agent-script", "FILE", "let every project's agent play the model calls in FILE"},
    {"--messages-endpoint", "URL", "stream the agents' model calls from a loopback address"},
    {"--addon-catalog", "DIR", "read the language add-on catalogue from DIR"},
    {"--slow-exit", "MS", "stay busy for MS milliseconds once quitting has begun"},
};

// The toolkit's own options, which it also takes spelt with two hyphens.
const char* const toolkitWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                        "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "display", "name",
                                        "style", "stylesheet", "session", "qmljsdebugger"};
// These take no value, so check() does not step over the argument that follows them.
const char* const toolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The match is exact, so "--project=DIR" is not found here and check() reports it as unknown; our
// own options take their value as a separate argument.
const Option* ownOption(const QString& argument)
{
    for (const std::span<const Option> list : {std::span<const Option>(options), std::span<const Option>(testHooks)})
        for (const Option& option : list)
            if (argument == QLatin1StringView(option.name))
                return &option;
    return nullptr;
}

} // namespace

Verdict check(const QStringList& arguments)
{
    // The readers take the value after the first "--project", wherever it stands, and ignore
    // the later ones; an empty one would open the working folder.
    const qsizetype project = arguments.indexOf(QStringLiteral("--project"), 1);
    // indexOf() gives -1 when the option is absent, hence the test for a position above 0. A
    // "--project" standing last has no value to look at and does not count as empty.
    const bool emptyProject = project > 0 && project + 1 < arguments.size() && arguments[project + 1].isEmpty();
    // Argument 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // What follows either of these is not judged, so an unknown option after "--" passes.
        if (argument == u"--" || argument == u"--webEngineArgs")
            break;
        if (argument == u"-h")
            return {Verdict::Kind::help, {}};
        if (!argument.startsWith(u"--"))
            continue; // a link, a folder, or the toolkit's
        if (const Option* option = ownOption(argument)) {
            if (argument == u"--help")
                return {Verdict::Kind::help, {}};
            // Only the first "--project" is reported: with "--project a --project" and an empty
            // string, the first value is "a" and the check passes.
            if (i == project && emptyProject)
                return {Verdict::Kind::emptyProject, argument};
            // The value is stepped over unread, so "--ask --hello" sends no complaint about
            // "--hello". A value missing at the end just moves the index past the list and ends
            // the loop.
            if (option->value)
                ++i;
            continue;
        }
        // "--style=fusion" gives "style", the form in which the toolkit's names are listed above.
        const QString bare = argument.mid(2).section(u'=', 0, 0);
        const bool inline_ = argument.contains(u'=');
        bool toolkit = false;
        for (const char* name : toolkitWithValue)
            if (bare == QLatin1StringView(name)) {
                toolkit = true;
                // "--platform xcb" uses up the next argument, while "--platform=xcb" carries its
                // value and must not, or a real option after it would go unchecked.
                if (!inline_)
                    ++i;
            }
        // A flag with a value attached, such as "--sync=1", is not accepted as the toolkit's.
        for (const char* name : toolkitFlags)
            toolkit = toolkit || (!inline_ && bare == QLatin1StringView(name));
        if (!toolkit)
            return {Verdict::Kind::unknownOption, argument};
    }
    // Taken as another option's value here, or past "--", it is still the readers' project.
    if (emptyProject)
        return {Verdict::Kind::emptyProject, QStringLiteral("--project")};
    // Nothing above ended the check, so the default verdict is returned.
    return {};
}

QString help(const QString& program)
{
    const QString name = QFileInfo(program).fileName();
    QString out = QStringLiteral("Usage: %1 [OPTION...] [wexly://LINK]\n"
                                 "Opens the home window, or the project folder given with --project.\n\n")
                      .arg(name);
    int width = 0;
    // The widest left column: name, a space and the placeholder. "--snapshot-delay SECONDS" sets
    // it with 16 + 1 + 7 = 24 characters.
    for (const Option& option : options)
        width = std::max(width, int(qstrlen(option.name) + (option.value ? 1 + qstrlen(option.value) : 0)));
    for (const Option& option : options) {
        QString left = QLatin1StringView(option.name);
        if (option.value)
            left += u' ' + QLatin1StringView(option.value);
        // Only "--help" has a short form to show. Its 10 characters stay below the measured width,
        // so the columns still line up.
        if (left == u"--help")
            left = QStringLiteral("-h, --help");
        // The left part is padded to 24 + 6 = 30 characters after an indent of two, so even the
        // longest option keeps a gap of six before its meaning.
        out += QStringLiteral("  ") + left.leftJustified(width + 6) + QLatin1StringView(option.meaning) + u'\n';
    }
    out += QStringLiteral("\nThe toolkit's own options (-platform, -display, -style, …) are taken as well.\n");
    return out;
}

QString unknownOptionLine(const QString& program, const QString& option)
{
    // Both values are filled in by one arg() call, so an option typed as "--%1" is printed as it
    // stands and not replaced in a second pass.
    return QStringLiteral("%1: unknown option %2 (see --help)\n").arg(QFileInfo(program).fileName(), option);
}

QString emptyProjectLine(const QString& program)
{
    // The path is cut to its last part, as in the other messages: "/usr/bin/wexly" is shown as
    // "wexly".
    return QStringLiteral("%1: --project needs a folder, and the path given is empty (see --help)\n")
        .arg(QFileInfo(program).fileName());
}

} // namespace wexly::CommandLine
