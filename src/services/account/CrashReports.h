// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Crash reports of this application: the files the crash handler leaves in the private
// "DiagnosticReports" folder, in the form of a header line of JSON and a JSON body.

#include "domain/core/Date.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

struct CrashRecord {
    QString url; // the report file
    Date date;   // its modification time
    QString appVersion;
    QString osVersion;
    QString summary;
    QString report; // the file's text, at most 245,760 UTF-8 bytes
    friend bool operator==(const CrashRecord&, const CrashRecord&) = default;
};

namespace CrashReports {

inline constexpr qsizetype reportLimit = 245760;

// The folder under the application's data location (made 0700 on first use).
QString directory();
// This process's name, as its report files begin.
QString processName();
// Records of reports named "<processName>-….ips" changed after `since` (else after the stored
// "crash.lastSeen", else ever), newest first.
QList<CrashRecord> unseen(const QString& folder, const QString& processName, std::optional<Date> since = std::nullopt);
std::optional<CrashRecord> parse(const QString& text, const QString& url, Date date);
void markSeen(Date date);
std::optional<Date> lastSeen();

} // namespace CrashReports

} // namespace wexly
