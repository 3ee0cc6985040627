// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The environment of an app a benchmark starts: its own home and XDG folders under one root,
// the runtime folder private, offscreen unless the run names a platform.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

#include <utility>

namespace wexly::bench {

inline QProcessEnvironment appEnvironment(const QString& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                           {"XDG_CONFIG_HOME", "config"},
                                                           {"XDG_DATA_HOME", "data"},
                                                           {"XDG_CACHE_HOME", "cache"},
                                                           {"XDG_STATE_HOME", "state"},
                                                           {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto& [name, leaf] : folders) {
        const QString place = root + u'/' + QLatin1String(leaf);
        QDir().mkpath(place);
        environment.insert(QLatin1String(name), place);
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

} // namespace wexly::bench
