// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/account/ReportAttachments.h"

#include "services/account/CrashReports.h"
#include "services/account/ReportSender.h"
#include "services/localization/UIText.h"
#include "services/platform/LogRing.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <cmath>

namespace wexly::ReportAttachments {

namespace {

constexpr double week = 604800;
constexpr double recent = 900;
constexpr int logLines = 200;

} // namespace

QString redacted(const QString& line)
{
    static const QRegularExpression bearer(QStringLiteral("(?i)(bearer\\s+)[A-Za-z0-9._~+/=-]+"));
    static const QRegularExpression keys(QStringLiteral("sk-ant-[A-Za-z0-9_-]+"));
    static const QRegularExpression tokens(QStringLiteral("(?i)((?:id_?token|refresh_?token|token|key|code|state)=)[^&\\s]+"));
    static const QRegularExpression mailInURL(QStringLiteral("(\\w+://\\S*?)[A-Za-z0-9._%+-]+(?:@|%40)[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"));
    // Each pattern only where its mark is: most lines hold none.
    QString out = line;
    if (out.contains(u"earer", Qt::CaseInsensitive))
        out.replace(bearer, QStringLiteral("\\1…"));
    if (out.contains(u"sk-ant-"))
        out.replace(keys, QStringLiteral("sk-ant-…"));
    if (out.contains(u'='))
        out.replace(tokens, QStringLiteral("\\1…"));
    if (out.contains(u'@') || out.contains(u"%40"))
        out.replace(mailInURL, QStringLiteral("\\1…"));
    static const QString home = QDir::homePath();
    if (home.size() > 1 && out.contains(home))
        out.replace(home, QStringLiteral("~"));
    return out;
}

QString collect()
{
    return collect(Date::now(), CrashReports::directory());
}

QString collect(Date now, const QString& crashFolder)
{
    QStringList lines{QStringLiteral("Wexly ") + ReportSender::appVersion(), ReportSender::osVersion()};
    const QList<CrashRecord> crashes =
        CrashReports::unseen(crashFolder, CrashReports::processName(), Date{now.secondsSince2001 - week});
    if (!crashes.isEmpty()) {
        const QLocale locale;
        const QDateTime when = crashes.first().date.toDateTime().toLocalTime();
        lines.append(QString());
        lines.append(UIText::l(QStringLiteral("前回落ちた記録（%@）"), {locale.toString(when, QLocale::ShortFormat)}));
        lines.append(crashes.first().summary);
    }
    const QList<LogRing::Entry> entries = LogRing::entries(Date{now.secondsSince2001 - recent}, logLines);
    if (!entries.isEmpty()) {
        lines.append(QString());
        lines.append(UIText::l(QStringLiteral("最近の記録")));
        // The local time of day, with the offset taken once for the whole list.
        const double offset = QDateTime::currentDateTime().offsetFromUtc();
        for (const LogRing::Entry& entry : entries) {
            const qint64 second = qint64(std::floor(entry.time.unixSeconds() + offset));
            const int ofDay = int(((second % 86400) + 86400) % 86400);
            const char time[] = {char('0' + ofDay / 36000), char('0' + ofDay / 3600 % 10), ':',
                                 char('0' + ofDay / 600 % 6), char('0' + ofDay / 60 % 10), ':',
                                 char('0' + ofDay % 60 / 10), char('0' + ofDay % 10)};
            const QString message = redacted(entry.message);
            QString line;
            line.reserve(12 + entry.category.size() + message.size());
            line.append(QLatin1StringView(time, sizeof time)).append(QLatin1StringView(" [")).append(entry.category);
            line.append(QLatin1StringView("] ")).append(message);
            lines.append(std::move(line));
        }
    }
    return lines.join(u'\n');
}

} // namespace wexly::ReportAttachments
