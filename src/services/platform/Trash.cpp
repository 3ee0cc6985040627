// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Trash.h"

#include "domain/core/NativePath.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace wexly {

namespace {

// Moves items into the desktop's trash through Qt, except that paths with bytes outside UTF-8 are
// renamed into the home trash by hand. Trash::standard() hands out the system implementation
// unless setStandard() has put another object in the process-wide pointer, and FakeTrash can take
// that place by renaming items into a folder. Failures come back as text from errno or Qt, so this
// has to run before another call changes errno.
QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Qt's trash writes a name as UTF-8, so a name that is no UTF-8 goes into the home trash by
// hand, its info file recording the original bytes.
Expected<void, QString> moveBytesToHomeTrash(const QString& path, const QString& trash)
{
    const QByteArray source = NativePath::encode(path);
    const QByteArray name = source.mid(source.lastIndexOf('/') + 1);
    const QByteArray files = NativePath::encode(trash + QStringLiteral("/files/"));
    const QByteArray infos = NativePath::encode(trash + QStringLiteral("/info/"));
    const QByteArray info = "[Trash Info]\nPath=" + source.toPercentEncoding("/") + "\nDeletionDate=" +
                            QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n";
    // A taken name gets a number: for "a" the leaves tried are "a", "a.1" and so on up to "a.999".
    for (int n = 0; n < 1000; ++n) {
        const QByteArray leaf = n == 0 ? name : name + '.' + QByteArray::number(n);
        const QByteArray infoPath = infos + leaf + ".trashinfo";
        // O_EXCL makes the info file the claim on a name: two movers cannot both create it, and
        // the loser goes on to the next number.
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return unexpected(systemReason());
        }
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size();
        ::close(fd);
        // The info file is complete before the item moves. RENAME_NOREPLACE keeps an item already
        // lying under that name from being overwritten.
        if (written && ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, (files + leaf).constData(),
                                   RENAME_NOREPLACE) == 0)
            return {};
        // Read before unlink, which may set errno itself. The info file then goes, since it would
        // describe an item that never arrived.
        const QString reason = systemReason();
        ::unlink(infoPath.constData());
        return unexpected(reason);
    }
    return unexpected(QStringLiteral("ゴミ箱に空いた名前がありません"));
}

class SystemTrash final : public Trash {
public:
    Expected<void, QString> moveToTrash(const QString& path) override
    {
        // The home trash made first: without it Qt takes a trash relative to the working folder.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (!data.isEmpty()) {
            QDir().mkpath(data + QStringLiteral("/Trash/files"));
            QDir().mkpath(data + QStringLiteral("/Trash/info"));
        }
        if (NativePath::holdsStrayBytes(path)) {
            if (data.isEmpty())
                return unexpected(QStringLiteral("ゴミ箱が見つかりません"));
            return moveBytesToHomeTrash(path, data + QStringLiteral("/Trash"));
        }
        QFile file(path);
        if (file.moveToTrash()) {
            // After a successful move the QFile carries the new path, which is how a landing place
            // relative to the working folder shows itself.
            const QString landed = file.fileName();
            if (QDir::isAbsolutePath(landed))
                return {};
            // Not a trash at all: the item goes back where it was.
            std::rename(NativePath::encode(landed).constData(), NativePath::encode(path).constData());
            return unexpected(QStringLiteral("ゴミ箱が見つかりません"));
        }
        QString reason = file.errorString();
        if (reason.isEmpty())
            reason = QStringLiteral("このボリュームにはゴミ箱がありません");
        return unexpected(reason);
    }
};

Trash* g_trash = nullptr;

} // namespace

Trash::~Trash() = default;

Trash& Trash::standard()
{
    static SystemTrash system;
    return g_trash ? *g_trash : system;
}

void Trash::setStandard(Trash* trash) { g_trash = trash; }

Expected<void, QString> FakeTrash::moveToTrash(const QString& path)
{
    if (!failWith.isEmpty())
        return unexpected(failWith);
    QDir().mkpath(m_folder);
    // The count before appending is the index placeOf() takes, so the first item lies at "0". A
    // failed move appends nothing and its number is used again.
    const QString place = m_folder + u'/' + QString::number(m_trashed.size());
    if (std::rename(NativePath::encode(path).constData(), NativePath::encode(place).constData()) != 0)
        return unexpected(systemReason());
    m_trashed.append(path);
    return {};
}

QString FakeTrash::placeOf(qsizetype index) const { return m_folder + u'/' + QString::number(index); }

} // namespace wexly
