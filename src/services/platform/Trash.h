// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly {

// The person's trash: the freedesktop trash of the file's volume, with its .trashinfo record.
class Trash {
public:
    virtual ~Trash();
    // Moves the file or folder at `path` to the trash; false when it stays where it was.
    virtual bool moveToTrash(const QString& path) = 0;

    // The process-wide trash: the system's unless a test put another in place.
    static Trash& shared();
    static void setShared(Trash* trash);
};

// Records what it is asked to trash and removes it from where it was.
class FakeTrash final : public Trash {
public:
    bool moveToTrash(const QString& path) override;
    QStringList moved;
    bool refuse = false;
};

} // namespace wexly
