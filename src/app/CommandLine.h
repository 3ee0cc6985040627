// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's own command-line options, checked before the application object exists so
// that "--help" and a mistyped option answer without a display.

#include <QtCore/QByteArrayList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly::CommandLine {

struct Verdict {
    enum class Kind { run, help, unknownOption, emptyProject };
    Kind kind = Kind::run;
    QString option; // the unknown one, or the one given an empty value
    friend bool operator==(const Verdict&, const Verdict&) = default;
};

// What the arguments (the program first) ask for. Options with a value skip it, whatever it
// looks like, and take it only as the next argument ("--project=DIR" is unknown); single-dash
// arguments and "--"-spelt ones of Qt's own are the toolkit's; after "--" or "--webEngineArgs"
// nothing is checked (the second hands the rest to the web engine). An empty project path
// after the first "--project" is refused: it would open the working folder; a later
// "--project" is ignored, as the readers ignore it.
Verdict check(const QStringList& arguments);

// The options, one a line, for "--help".
QString help(const QString& program);
// The one line an unknown option gets.
QString unknownOptionLine(const QString& program, const QString& option);
// The one line an empty project path gets.
QString emptyProjectLine(const QString& program);

} // namespace wexly::CommandLine
