// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

// The per-user store of one project's unsaved editor texts, outside the project folder: one
// private file per tab path, never read or written through a link below the store's base
// folder. Failures to write or delete are ignored; unreadable files are skipped when loading,
// and so are entries whose relative path leads out of the project.
class UnsavedBackups {
public:
    struct Entry {
        QString path;
        QString text;
        std::optional<QString> base;
        Date date;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit UnsavedBackups(const QString& projectRoot);

    QString directory() const { return m_base + u'/' + m_name; }
    void write(const Entry& entry) const;
    void remove(const QString& path) const;
    void removeAll() const;
    // Every readable backup, oldest first.
    QList<Entry> load() const;

    // Larger backups are not read back.
    static constexpr qint64 maximumBytes = 64ll << 20;

private:
    QString fileName(const QString& path) const;
    QString m_root;
    QString m_base;
    QString m_name;
};

} // namespace wexly
