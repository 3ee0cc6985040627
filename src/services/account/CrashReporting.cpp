// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/account/CrashReporting.h"

#include "services/localization/UIText.h"
#include "services/platform/Preferences.h"

namespace wexly {

namespace {
const QString key = QStringLiteral("crash.reporting");
}

QString toString(CrashReporting choice)
{
    switch (choice) {
    case CrashReporting::ask:
        return QStringLiteral("ask");
    case CrashReporting::always:
        return QStringLiteral("always");
    case CrashReporting::never:
        return QStringLiteral("never");
    }
    return QStringLiteral("ask");
}

std::optional<CrashReporting> crashReportingFromString(QStringView text)
{
    for (CrashReporting c : allCrashReportings())
        if (text == toString(c))
            return c;
    return std::nullopt;
}

const QList<CrashReporting>& allCrashReportings()
{
    static const QList<CrashReporting> all{CrashReporting::ask, CrashReporting::always, CrashReporting::never};
    return all;
}

QString label(CrashReporting choice)
{
    switch (choice) {
    case CrashReporting::ask:
        return UIText::l(QStringLiteral("毎回聞く"));
    case CrashReporting::always:
        return UIText::l(QStringLiteral("聞かずに送る"));
    case CrashReporting::never:
        return UIText::l(QStringLiteral("送らない"));
    }
    return {};
}

namespace CrashReportingChoice {

CrashReporting current()
{
    const std::optional<JSONValue> stored = Preferences::standard().object(key);
    // Only a stored text names a choice; a number or a Boolean is no choice at all.
    if (!stored || !stored->isString())
        return CrashReporting::ask;
    return crashReportingFromString(stored->stringValue().value_or(QString())).value_or(CrashReporting::ask);
}

void setCurrent(CrashReporting choice) { Preferences::standard().setString(key, toString(choice)); }

} // namespace CrashReportingChoice

} // namespace wexly
