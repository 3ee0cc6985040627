// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ai/UsageLedger.h"

#include "domain/core/Uuid.h"
#include "domain/json/JSONCoding.h"
#include "domain/json/JSONTextWriter.h"
#include "services/platform/AppSupport.h"
#include "services/platform/Clock.h"
#include "services/platform/TestRun.h"
#include "services/project/SafeFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <cmath>
#include <sys/stat.h>

namespace wexly {

namespace {

// Keeps the records of model calls in memory and, when given a path, in one file holding a JSON
// array. record() brings a call to the application's thread, where add() prices it, drops records
// that are too old and has save() rewrite the file. With a file, m_texts holds the JSON of
// m_records at the same positions, so a save joins ready texts instead of encoding every record
// again. Code that changes one list must change the other in the same way.
constexpr double keptSeconds = 90 * 24 * 3600.0;
constexpr int privateFolderMode = 0700;
constexpr int privateFileMode = 0600;
// Far more than 90 days of calls ever take; a larger file is not read.
constexpr qint64 maximumFileBytes = 512LL * 1024 * 1024;

// The count passes through a double, which is exact up to 2^53.
void writeCount(JSONTextWriter& out, const char* key, qint64 value)
{
    out.key(QLatin1StringView(key));
    out.number(double(value));
}

} // namespace

// The records' own readers; ADL finds them for the list reader.
static bool decode(JSONDecoder& d, const JSONValue& json, TokenUsage& out)
{
    JSONObjectReader r(d, json);
    r.required(u"input", out.input);
    r.required(u"output", out.output);
    r.required(u"cacheWrite", out.cacheWrite);
    r.required(u"cacheRead", out.cacheRead);
    return r.ok();
}

// Reads the keys that usageRecordText writes, so a key changed in one needs the same change in the
// other. The nested usage goes through the decode above.
static bool decode(JSONDecoder& d, const JSONValue& json, UsageRecord& out)
{
    JSONObjectReader r(d, json);
    r.required(u"id", out.id);
    r.required(u"date", out.date);
    r.required(u"model", out.model);
    r.required(u"usage", out.usage);
    r.required(u"costUSD", out.costUSD);
    r.required(u"purpose", out.purpose);
    return r.ok();
}

QByteArray usageRecordText(const UsageRecord& record)
{
    JSONTextWriter out(false);
    // Room for YYYY-MM-DDThh:mm:ssZ, exactly 20 characters with no terminator, so the length is
    // passed along below. Fractions of a second are not stored.
    char date[20];
    out.beginObject();
    out.key(QLatin1StringView("id"));
    out.uuid(record.id);
    out.key(QLatin1StringView("date"));
    record.date.writeISO8601(date);
    out.latin1String(QLatin1StringView(date, 20));
    out.key(QLatin1StringView("model"));
    out.string(record.model);
    out.key(QLatin1StringView("usage"));
    out.beginObject();
    writeCount(out, "input", record.usage.input);
    writeCount(out, "output", record.usage.output);
    writeCount(out, "cacheWrite", record.usage.cacheWrite);
    writeCount(out, "cacheRead", record.usage.cacheRead);
    out.endObject();
    out.key(QLatin1StringView("costUSD"));
    // A cost is a finite product of counts and prices; keep the file whole if not.
    if (!out.number(record.costUSD))
        out.number(0);
    out.key(QLatin1StringView("purpose"));
    out.string(record.purpose);
    out.endObject();
    return out.take();
}

namespace {

QByteArray joined(const QList<QByteArray>& texts)
{
    // Two brackets and one byte per text for commas, one more than needed unless the list is
    // empty: three texts of 10 bytes reserve 35 and fill 34. No texts give "[]".
    qsizetype size = 2 + texts.size();
    for (const QByteArray& text : texts)
        size += text.size();
    QByteArray out;
    out.reserve(size);
    out += '[';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ',';
        out += texts[i];
    }
    out += ']';
    return out;
}

} // namespace

QByteArray usageFileText(const QList<UsageRecord>& records)
{
    QList<QByteArray> texts;
    texts.reserve(records.size());
    for (const UsageRecord& record : records)
        texts.append(usageRecordText(record));
    return joined(texts);
}

std::optional<QList<UsageRecord>> readUsageFile(QByteArrayView utf8)
{
    // The date rule has to match the whole-second form that usageRecordText writes.
    auto records = decodeJSONText<QList<UsageRecord>>(utf8, DateRule::iso8601Seconds);
    if (!records)
        return std::nullopt;
    return std::move(records).value();
}

UsageLedger::UsageLedger(std::optional<QString> file, QObject* parent) : QObject(parent), m_file(std::move(file))
{
    if (!m_file)
        return;
    // lstat looks at the path itself and does not follow a link, so a link whose target is gone
    // still counts as present.
    struct stat info {};
    if (::lstat(QFile::encodeName(*m_file).constData(), &info) != 0)
        return; // no file yet
    const std::optional<QByteArray> bytes = SafeFile::readRegular(*m_file, maximumFileBytes);
    // Bytes that do not decode leave the ledger empty and set the damaged flag, which save() acts
    // on.
    std::optional<QList<UsageRecord>> records = bytes ? readUsageFile(*bytes) : std::nullopt;
    if (records) {
        m_records = std::move(*records);
        m_texts.reserve(m_records.size());
        // Builds the texts in record order, the pairing add() relies on.
        for (const UsageRecord& record : std::as_const(m_records))
            m_texts.append(usageRecordText(record));
    } else
        m_damagedOnDisk = bytes.has_value();
}

UsageLedger& UsageLedger::shared()
{
    // Made once, at the first call, even if several threads arrive together. In a test run it gets
    // no path and stays in memory.
    static UsageLedger* ledger = [] {
        std::optional<QString> file;
        if (!TestRun::isRunning())
            file = AppSupport::base() + QStringLiteral("/usage.json");
        auto* made = new UsageLedger(file);
        // Lives as long as the application object, on its thread.
        if (QCoreApplication* application = QCoreApplication::instance()) {
            // The move comes first, as a QObject's parent must live in the same thread and an
            // object with a parent cannot be moved.
            made->moveToThread(application->thread());
            made->setParent(application);
        }
        return made;
    }();
    return *ledger;
}

void UsageLedger::record(const QString& model, const TokenUsage& usage, const QString& purpose)
{
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no event loop to queue to, so the record is added
    // directly on the calling thread.
    if (!application || QThread::currentThread() == application->thread()) {
        shared().add(model, usage, purpose, Clock::shared().now());
        return;
    }
    // The lambda holds copies, since the caller's references may be gone when it runs. The
    // record's time is read at that later moment, not at the call.
    QMetaObject::invokeMethod(
        application, [model, usage, purpose] { shared().add(model, usage, purpose, Clock::shared().now()); },
        Qt::QueuedConnection);
}

void UsageLedger::add(const QString& model, const TokenUsage& usage, const QString& purpose, const Date& at)
{
    // A call that used no tokens leaves no record, sends no signal and does not touch the file.
    if (usage.input == 0 && usage.output == 0 && usage.cacheWrite == 0 && usage.cacheRead == 0)
        return;
    // The cost is worked out now and stored, so a later change to the price table leaves old
    // records as they were.
    m_records.append({newUuid(), at, model, usage, ModelPricing::cost(model, usage), purpose});
    if (m_file)
        m_texts.append(usageRecordText(m_records.last()));
    // Measured back from the new record's own time; a record exactly 90 days old stays.
    const double oldest = at.secondsSince2001 - keptSeconds;
    // Closes the gaps in place and keeps the order. With three records and the first too old, the
    // second moves to 0, the third to 1, and both lists shrink to 2. The test for kept != i spares
    // a record from being moved onto itself.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).date.secondsSince2001 < oldest)
            continue;
        if (kept != i) {
            m_records[kept] = std::move(m_records[i]);
            if (m_file)
                m_texts[kept] = std::move(m_texts[i]);
        }
        ++kept;
    }
    m_records.resize(kept);
    if (m_file)
        m_texts.resize(kept);
    // Handlers run before the file is written, so they see the new records while the disk still
    // has the old ones.
    emit recordsChanged();
    save();
}

// Adds up the stored costs, including a record made exactly at the given time.
double UsageLedger::cost(const Date& since) const
{
    double total = 0;
    for (const UsageRecord& record : m_records) {
        if (record.date >= since)
            total += record.costUSD;
    }
    return total;
}

void UsageLedger::save()
{
    if (!m_file)
        return;
    const QString folder = QFileInfo(*m_file).path();
    (void)SafeFile::makeFolders(folder, privateFolderMode);
    // The old file has to move before the write below, which uses the same path. Clearing the flag
    // makes this happen once per ledger.
    if (m_damagedOnDisk) {
        // What could not be read is kept beside the new file rather than replaced.
        const qint64 unixSeconds = qint64(std::floor(Clock::shared().now().unixSeconds()));
        const QString aside = *m_file + QStringLiteral(".damaged-%1").arg(unixSeconds);
        ::rename(QFile::encodeName(*m_file).constData(), QFile::encodeName(aside).constData());
        m_damagedOnDisk = false;
    }
    (void)SafeFile::writeAtomically(*m_file, joined(m_texts), privateFileMode);
}

} // namespace wexly
