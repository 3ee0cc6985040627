// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Trash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace wexly {

namespace {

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
        QFile file(path);
        if (file.moveToTrash()) {
            const QString landed = file.fileName();
            if (QDir::isAbsolutePath(landed))
                return {};
            // Not a trash at all: the item goes back where it was.
            std::rename(QFile::encodeName(landed).constData(), QFile::encodeName(path).constData());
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
    const QString place = m_folder + u'/' + QString::number(m_trashed.size());
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(place).constData()) != 0)
        return unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    m_trashed.append(path);
    return {};
}

QString FakeTrash::placeOf(qsizetype index) const { return m_folder + u'/' + QString::number(index); }

} // namespace wexly
