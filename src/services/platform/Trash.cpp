// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Trash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace wexly {

namespace {

class SystemTrash final : public Trash {
public:
    Expected<void, QString> moveToTrash(const QString& path) override
    {
        QFile file(path);
        if (file.moveToTrash())
            return {};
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
