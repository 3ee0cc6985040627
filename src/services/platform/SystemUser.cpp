// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/SystemUser.h"

#include <QtCore/QByteArray>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace wexly::SystemUser {

// Looks up the entry of the process's effective user and cuts its comment field at the first
// comma; without a comma the whole field is the name.
QString fullNameFromGecos(const QByteArray& gecos)
{
    const qsizetype comma = gecos.indexOf(',');
    return QString::fromUtf8(comma < 0 ? gecos : gecos.left(comma)).trimmed();
}

QString fullName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry {};
    passwd* found = nullptr;
    // ERANGE means the entry did not fit, so the buffer doubles until it does or reaches 1 MiB.
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_gecos)
        return {};
    return fullNameFromGecos(QByteArray(found->pw_gecos));
}

} // namespace wexly::SystemUser
