// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"
#include "domain/core/Expected.h"
#include "services/ai/ModelPricing.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

// One priced model call.
struct UsageRecord {
    QUuid id;
    Date date;
    QString model;
    TokenUsage usage;
    double costUSD = 0;
    QString purpose;

    friend bool operator==(const UsageRecord&, const UsageRecord&) = default;
};

// The file form: a compact array, keys in field order, dates as ISO 8601 in whole seconds.
QByteArray usageFileText(const QList<UsageRecord>& records);
// One record of it.
QByteArray usageRecordText(const UsageRecord& record);
// Nothing for bytes that are not such an array, or that hold a record missing any key.
std::optional<QList<UsageRecord>> readUsageFile(QByteArrayView utf8);

// This user's priced model calls of the last 90 days. Main thread only.
class UsageLedger final : public QObject {
    Q_OBJECT
public:
    // A ledger kept in `file` ("usage.json"), or in memory only without one. A file that
    // cannot be read or decoded gives an empty ledger and is moved aside before the next save.
    explicit UsageLedger(std::optional<QString> file, QObject* parent = nullptr);

    // The application's ledger: "usage.json" in the application's folder, in memory only under
    // the test runner. Made on first use.
    static UsageLedger& shared();
    // Records a call on the shared ledger, dated now, from any thread: on the main thread at
    // once, from others through its event loop.
    static void record(const QString& model, const TokenUsage& usage, const QString& purpose);

    const QList<UsageRecord>& records() const { return m_records; }
    const std::optional<QString>& url() const { return m_file; }

    // Prices and appends one call, drops the records older than 90 days before `at`, and saves
    // the whole list. A call with no tokens at all records nothing.
    void add(const QString& model, const TokenUsage& usage, const QString& purpose, const Date& at);
    // The sum of the costs of the records dated at or after `since`, in list order.
    double cost(const Date& since) const;

signals:
    void recordsChanged();

private:
    void save();

    std::optional<QString> m_file;
    QList<UsageRecord> m_records;
    // Each record's written text, beside it: a save joins them instead of writing every record
    // again.
    QList<QByteArray> m_texts;
    bool m_damagedOnDisk = false;
};

} // namespace wexly
