// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

namespace wexly {

// The process-wide notification centre: named notifications without payload, delivered at
// once on the posting thread to everyone connected to posted().
class NotificationCenter final : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& defaultCenter();

    void post(const QString& name) { emit posted(name); }

signals:
    void posted(const QString& name);
};

} // namespace wexly
