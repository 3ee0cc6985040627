// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/LanguageAddonFiles.h"

#include "services/lsp/LanguageAddonCatalog.h"
#include "services/platform/AppSupport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

namespace wexly {

// Derives an add-on's paths from its id and decides whether its installation still counts. The
// install folder and its marker hang off the per-user root, while the lock file is read from the
// bundled catalogue's folder. isInstalled() ties the two sides together: the marker's text must
// equal the stamp hashed from the bundled lock file, so a changed lock file makes an earlier
// installation stale.
QString LanguageAddonFiles::root() { return AppSupport::base() + QStringLiteral("/Languages"); }

QString LanguageAddonFiles::folder(const QString& id) { return root() + u'/' + id; }

QString LanguageAddonFiles::marker(const QString& id) { return folder(id) + QStringLiteral("/.wexly-installed"); }

std::optional<QString> LanguageAddonFiles::lockFolder(const QString& id)
{
    const std::optional<QString> bundled = LanguageAddonCatalog::bundledFolder();
    if (!bundled)
        return std::nullopt;
    return *bundled + u'/' + id;
}

QString LanguageAddonFiles::stampOf(QByteArrayView bytes)
{
    // The starting value is one digit short of the published offset basis; stamps depend on it.
    quint64 value = 1469598103934665603ULL;
    for (const char byte : bytes) {
        // Through quint8 first: where char is signed, a byte such as 0xE3 would otherwise widen
        // with its upper 56 bits set and change the stamp.
        value ^= quint64(quint8(byte));
        value *= 1099511628211ULL;
    }
    // Not padded, so a stamp can be shorter than 16 digits; no bytes at all give 14650fb0739d0383.
    return QString::number(value, 16);
}

std::optional<QString> LanguageAddonFiles::lockStamp(const QString& id)
{
    const std::optional<QString> lock = lockFolder(id);
    if (!lock)
        return std::nullopt;
    QFile file(*lock + QStringLiteral("/package-lock.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read that broke off would give the stamp of partial content, so it counts as no lock file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return stampOf(bytes);
}

bool LanguageAddonFiles::isInstalled(const LanguageAddon& addon)
{
    if (!addon.needsDownload())
        return true;
    QFile file(marker(addon.id));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    if (decoder.hasError())
        return false;
    const std::optional<QString> stamp = lockStamp(addon.id);
    // Compared exactly: even a trailing newline in the marker fails, and without a lock file
    // nothing can match.
    if (!stamp || text != *stamp)
        return false;
    // The marker can outlive the scripts, so the script of each npm server is looked for as well.
    for (const LanguageAddon::Server& server : addon.servers.value_or(QList<LanguageAddon::Server>{})) {
        if (server.npm && !QFileInfo::exists(folder(addon.id) + QStringLiteral("/node_modules/") + server.npm->script))
            return false;
    }
    return true;
}

} // namespace wexly
