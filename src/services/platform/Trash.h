// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly {

// The desktop's trash (the freedesktop trash of the item's volume).
class Trash {
public:
    virtual ~Trash();
    // Moves the item, a link as a link, into the trash; the system's reason on failure.
    virtual Expected<void, QString> moveToTrash(const QString& path) = 0;

    // The process-wide trash: the system's unless a test set another (the caller keeps it
    // alive; nullptr restores).
    static Trash& standard();
    static void setStandard(Trash* trash);
};

// A trash for tests: items move into a folder of the test's, each under a numbered name, and
// the list says what went there in order. `failWith` makes the next moves fail.
class FakeTrash final : public Trash {
public:
    explicit FakeTrash(QString folder) : m_folder(std::move(folder)) {}
    Expected<void, QString> moveToTrash(const QString& path) override;

    const QStringList& trashed() const { return m_trashed; }
    // Where the n-th trashed item now lies.
    QString placeOf(qsizetype index) const;
    QString failWith;

private:
    QString m_folder;
    QStringList m_trashed;
};

} // namespace wexly
