// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's own command-line options, checked before the application object exists so
// that "--help" and a mistyped option answer without a display.

#include <QtCore/QByteArrayList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly::CommandLine {

struct Verdict {
    enum class Kind { run, help, unknownOption };
    Kind kind = Kind::run;
    QString option; // the unknown one
    friend bool operator==(const Verdict&, const Verdict&) = default;
};

// What the arguments (the program first) ask for. Options with a value skip it, whatever it
// looks like; single-dash arguments and "--"-spelt ones of Qt's own are the toolkit's; after
// "--" or "--webEngineArgs" nothing is checked (the second hands the rest to the web engine).
Verdict check(const QStringList& arguments);

// The arguments with each of our options that takes a value and was given it joined
// ("--project=DIR") spelt apart ("--project", "DIR"), the form every reader takes. The
// toolkit's own, values and what follows "--" or "--webEngineArgs" stay as they are.
QByteArrayList spelledApart(const QByteArrayList& arguments);

// The options, one a line, for "--help".
QString help(const QString& program);
// The one line an unknown option gets.
QString unknownOptionLine(const QString& program, const QString& option);

} // namespace wexly::CommandLine
