// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The open-source licences of the components the application holds, read from the
// "Licenses.json" bundled beside the executable.

#include <QtCore/QByteArray>
#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

struct LicenseEntry {
    QString group;
    QString name;
    QString version; // may be empty
    QString license;
    QString url; // may be empty
    QString text;

    QString id() const { return group + u'/' + name; }
    friend bool operator==(const LicenseEntry&, const LicenseEntry&) = default;

    struct Group {
        QString name;
        QList<LicenseEntry> entries;
    };
    // The entries grouped by `group`, groups and entries in the order they come.
    static QList<Group> groups(const QList<LicenseEntry>& entries);

    // An array of objects with six string members each; nothing when any element falls short.
    static std::optional<QList<LicenseEntry>> decode(const QByteArray& json);
    // The bundled list; empty when it is missing, unreadable or malformed.
    static QList<LicenseEntry> load();
    static QList<LicenseEntry> load(const QString& path);
    // Where load() reads: beside the executable unless a test points elsewhere (empty: back).
    static QString resourcePath();
    static void setResourcePath(const QString& path);
};

size_t qHash(const LicenseEntry& entry, size_t seed = 0);

} // namespace wexly
