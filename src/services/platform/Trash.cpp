// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Trash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace wexly {

namespace {

class SystemTrash final : public Trash {
public:
    bool moveToTrash(const QString& path) override { return QFile::moveToTrash(path); }
};

Trash* sharedTrash = nullptr;

} // namespace

Trash::~Trash() = default;

Trash& Trash::shared()
{
    static SystemTrash system;
    return sharedTrash ? *sharedTrash : system;
}

void Trash::setShared(Trash* trash) { sharedTrash = trash; }

bool FakeTrash::moveToTrash(const QString& path)
{
    if (refuse)
        return false;
    const QFileInfo info(path);
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (removed)
        moved.append(path);
    return removed;
}

} // namespace wexly
