// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Leaves a record when the process dies of a fault: the signal, the fault address, the stack
// and the mapped modules, written by the signal handler with write(2) only, into a private
// folder. The next launch turns a record into a crash report ("<name>-<time>.ips": a header
// line of JSON, then a JSON body with "exception", "threads" and "usedImages") that the crash
// prompt reads. Nothing else of the process goes into it: no memory, environment, arguments or
// file contents, and the home folder is written "~".

#include <QtCore/QString>

namespace wexly::CrashHandler {

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate stack;
// a handler that was there before (a sanitizer's) still runs after ours. `folder` is made 0700.
bool install(const QString& folder, const QString& processName, const QString& appVersion, const QString& buildVersion,
             const QString& osVersion);
// Turns the records left in `folder` into reports, keeps the newest 20 reports, and removes the
// records. Returns how many reports it wrote.
int convertPending(const QString& folder, const QString& processName);
// A record's text as a report's (tests and the fuzz target).
QString reportFromRecord(const QByteArray& record, const QString& home);

} // namespace wexly::CrashHandler
