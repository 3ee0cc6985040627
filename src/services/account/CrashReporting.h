// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What happens with crash reports at the next launch, kept under "crash.reporting".

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace wexly {

enum class CrashReporting { ask, always, never };

QString toString(CrashReporting choice);
std::optional<CrashReporting> crashReportingFromString(QStringView text);
const QList<CrashReporting>& allCrashReportings();
// "毎回聞く", "聞かずに送る", "送らない" in the interface language.
QString label(CrashReporting choice);

namespace CrashReportingChoice {
// The stored choice in the standard preferences; `ask` when absent or not one of the names.
CrashReporting current();
void setCurrent(CrashReporting choice);
} // namespace CrashReportingChoice

} // namespace wexly
