// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of one open document as completion candidates, nearest first. The index is built
// from a snapshot on the thread pool and refreshed lazily: a request at least 1.5 s after the
// last build starts the next one and answers from the index there is. Main thread.
#include "services/completion/LocalCompletionItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace wexly {

class DocumentWords final : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString word;
        QByteArray loweredBytes;
        qsizetype location = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr qint64 rebuildAfterMs = 1500;
    static constexpr qsizetype snapshotLimit = 1'000'000;
    static constexpr qsizetype wordLimit = 20'000;

    explicit DocumentWords(QObject* parent = nullptr);
    ~DocumentWords() override;

    // Monotonic milliseconds; tests give their own.
    std::function<qint64()> clock;

    QList<LocalCompletions::Item> items(const QString& text, qsizetype location, const TextRange& replacing);

    // The words of a snapshot, each once at its first place: an ASCII letter, "_" or "$" and at
    // least two more of letters, digits, "_", "$" and "-".
    static QList<Entry> build(QStringView snapshot);

    bool isBuilding() const { return m_building; }
    int builds() const { return m_builds; }

signals:
    void built();

private:
    void scheduleBuildIfNeeded(const QString& text);
    void apply(QList<Entry> index, qsizetype length);

    QList<Entry> m_index;
    QHash<QString, QList<qsizetype>> m_buckets;
    bool m_building = false;
    qsizetype m_builtForLength = -1;
    std::optional<qint64> m_builtAt;
    int m_builds = 0;
};

} // namespace wexly
