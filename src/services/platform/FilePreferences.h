// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/platform/Preferences.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <memory>
#include <vector>
#include <sys/types.h>

class QObject;

namespace wexly {

class Clock;
class Timer;
class StoredDomain;

// Preferences kept as one JSON object per domain, in the file "<domain>.json" of a folder
// (the config folder); sibling domains are sibling files.
//
// Changes are held in memory and written together: the first change after a write starts
// a short merge window, at whose end every changed key goes to disk at once; flush() and
// the application's quit write at once. A write takes a lock on the folder, reads the file
// as it is on disk, puts in only the keys changed here, and renames a new file into place,
// so two processes changing different keys keep both and a reader never sees half a file.
// The folder is made 0700 and the file 0600 whatever the umask; a link in the file's place
// is neither read nor written through (the write replaces it). A file that is not a JSON
// object reads as empty and is moved aside ("<domain>.json.damaged-<ms>", with "-2"… when
// that name is taken) before the next write replaces it. Files over 64 MiB are not read, so
// a write that would make one is refused and the file stays as it was.
class FilePreferences final : public Preferences {
public:
    static constexpr int mergeWindowMs = 250;

    // Reads "<folder>/<domain>.json" now; `clock` makes the merge-window timer.
    FilePreferences(QString folder, QString domain, Clock* clock = nullptr);
    ~FilePreferences() override; // flushes

    std::optional<JSONValue> object(const QString& key) const override;
    void setObject(const QString& key, const JSONValue& value) override;
    void removeObject(const QString& key) override;
    void registerDefaults(const JSONObject& defaults) override;
    JSONObject dictionaryRepresentation() const override;
    void forEachKey(QStringView prefix, const std::function<bool(const QString&, const JSONValue&)>& visit) const override;
    QString domainName() const override { return m_domain; }
    std::optional<JSONObject> persistentDomain(const QString& name) const override;
    std::optional<JSONValue> persistentObject(const QString& key) const override;
    void setPersistentDomain(const JSONObject& values, const QString& name) override;
    void flush() override;

    QString filePath() const;
    // How many times a file of this store was written.
    int diskWriteCount() const { return m_diskWrites; }

    // One member's line of the file.
    struct Line {
        QString key;
        QByteArray text;
    };

    // Which file a store last read or wrote: it is still the one on disk while these agree.
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };

private:
    void changed(const QString& key);
    void scheduleWrite();
    // The whole domain in m_values from here on.
    void materialize() const;

    QString m_folder;
    QString m_domain;
    Clock* m_clock;
    // The own domain: the file as read (values made when asked for) under the changes made
    // since, until something needs all of it; then m_values alone.
    mutable std::shared_ptr<const StoredDomain> m_stored;
    mutable QHash<QString, std::optional<JSONValue>> m_overlay;
    mutable JSONObject m_values;
    std::optional<FileIdentity> m_knownFile; // none: unknown or damaged, read again before a write
    JSONObject m_defaults;
    QSet<QString> m_changedKeys;
    std::vector<Line> m_lines; // the file's line of each key as last written, sorted by key
    bool m_replaceAll = false;
    int m_diskWrites = 0;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<QObject> m_quitWatch;
};

} // namespace wexly
