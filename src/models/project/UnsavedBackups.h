// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

// The per-user store of one project's unsaved editor texts, outside the project folder: one
// private file per tab path. Failures to write or delete are ignored; unreadable files are
// skipped when loading.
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

    QString directory() const { return m_directory; }
    void write(const Entry& entry) const;
    void remove(const QString& path) const;
    void removeAll() const;
    // Every readable backup, oldest first.
    QList<Entry> load() const;

private:
    QString fileURL(const QString& path) const;
    QString m_directory;
};

} // namespace wexly
