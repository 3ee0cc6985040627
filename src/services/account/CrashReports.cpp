// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/account/CrashReports.h"

#include "domain/json/JSONValue.h"
#include "services/platform/Preferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringDecoder>

#include <algorithm>

namespace wexly::CrashReports {

namespace {

const QString lastSeenKey = QStringLiteral("crash.lastSeen");
constexpr int summaryLines = 8;
// Larger files are not reports of ours; they are passed over unread.
constexpr qint64 fileLimit = 16 * 1024 * 1024;

std::optional<qint64> integer(const JSONValue* value)
{
    if (!value || !value->isNumber())
        return std::nullopt;
    const double number = value->number();
    if (number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

QString text(const JSONObject& object, QStringView key)
{
    const QString* found = object.findString(key);
    return found ? *found : QString();
}

} // namespace

QString directory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/DiagnosticReports");
}

QString processName()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return name.isEmpty() ? QStringLiteral("wexly") : name;
}

std::optional<CrashRecord> parse(const QString& text, const QString& url, Date date)
{
    // The header is the first non-empty line; the body everything after its line feed.
    qsizetype start = 0;
    while (start < text.size() && text[start] == u'\n')
        ++start;
    const qsizetype end = text.indexOf(u'\n', start);
    if (end < 0)
        return std::nullopt;
    const QString body = text.mid(end + 1);
    if (body.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<JSONValue> header = JSONValue::parse(text.mid(start, end - start));
    const std::optional<JSONValue> content = JSONValue::parse(body);
    if (!header || !header->isObject() || !content || !content->isObject())
        return std::nullopt;
    const JSONObject& head = header->object();
    const JSONObject& object = content->object();

    CrashRecord record;
    record.url = url;
    record.date = date;
    QStringList version;
    if (const QString* app = head.findString(u"app_version"))
        version.append(*app);
    if (const QString* build = head.findString(u"build_version"))
        version.append(u'(' + *build + u')');
    record.appVersion = version.join(u' ');
    record.osVersion = ::wexly::CrashReports::text(head, u"os_version");

    QStringList lines;
    if (const JSONValue* exception = object.find(u"exception"); exception && exception->isObject()) {
        QStringList parts;
        for (const QStringView key : {QStringView(u"type"), QStringView(u"signal")})
            if (const QString* part = exception->object().findString(key))
                parts.append(*part);
        lines.append(parts.join(u' '));
    }
    const JSONValue* backtraces = object.find(u"asiBacktraces");
    std::optional<QStringList> traces = backtraces ? backtraces->stringList() : std::nullopt;
    if (traces && !traces->isEmpty()) {
        const QStringList traceLines = traces->first().split(u'\n', Qt::SkipEmptyParts);
        lines += traceLines.mid(0, summaryLines);
    } else {
        const JSONValue* threads = object.find(u"threads");
        const JSONValue* images = object.find(u"usedImages");
        const auto objects = [](const JSONValue* list) {
            return list && list->isArray() &&
                   std::all_of(list->array().begin(), list->array().end(), [](const JSONValue& v) { return v.isObject(); });
        };
        if (objects(threads) && objects(images)) {
            const qint64 index = integer(object.find(u"faultingThread")).value_or(0);
            if (index >= 0 && index < threads->array().size()) {
                const JSONValue* frames = threads->array()[index].object().find(u"frames");
                if (objects(frames)) {
                    const qsizetype count = std::min<qsizetype>(frames->array().size(), summaryLines);
                    for (qsizetype i = 0; i < count; ++i) {
                        const JSONObject& frame = frames->array()[i].object();
                        QString image = QStringLiteral("?");
                        if (const std::optional<qint64> at = integer(frame.find(u"imageIndex"));
                            at && *at >= 0 && *at < images->array().size())
                            if (const QString* name = images->array()[*at].object().findString(u"name"))
                                image = *name;
                        const QString* symbol = frame.findString(u"symbol");
                        lines.append(image + QStringLiteral("  ") + (symbol ? *symbol : QStringLiteral("?")));
                    }
                }
            }
        }
    }
    record.summary = lines.join(u'\n');

    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= reportLimit) {
        record.report = text;
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QByteArray cut = utf8.left(reportLimit);
        const QString decoded = decoder.decode(cut);
        // A cut inside a character's encoding leaves a partial sequence: fall back to characters.
        const bool whole = !decoder.hasError() && decoded.toUtf8() == cut;
        record.report = whole ? decoded : text.left(reportLimit / 4);
    }
    return record;
}

std::optional<Date> lastSeen()
{
    const std::optional<JSONValue> stored = Preferences::standard().object(lastSeenKey);
    if (!stored || !stored->isNumber())
        return std::nullopt;
    return Date{stored->number()};
}

void markSeen(Date date)
{
    Preferences::standard().setObject(lastSeenKey, JSONValue(date.secondsSince2001));
}

QList<CrashRecord> unseen(const QString& folder, const QString& processName, std::optional<Date> since)
{
    const double threshold = (since ? since : lastSeen()).value_or(Date{-1e300}).secondsSince2001;
    QList<CrashRecord> records;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().startsWith(processName + u'-') || entry.suffix() != u"ips" || entry.isSymLink())
            continue;
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid())
            continue;
        const Date date = Date::fromUnixSeconds(double(modified.toMSecsSinceEpoch()) / 1000.0);
        if (!(date.secondsSince2001 > threshold) || entry.size() > fileLimit)
            continue;
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(file.readAll());
        if (decoder.hasError())
            continue;
        if (std::optional<CrashRecord> record = parse(text, entry.filePath(), date))
            records.append(std::move(*record));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const CrashRecord& a, const CrashRecord& b) { return a.date.secondsSince2001 > b.date.secondsSince2001; });
    return records;
}

} // namespace wexly::CrashReports
