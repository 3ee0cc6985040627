// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The update machinery behind AppUpdater: a JSON feed at the configured address ("version",
// "build", "url", "sha256", "signature", "critical"), checked every 24 hours and when the
// person asks; a newer build is downloaded into a private folder, its SHA-256 checked against
// the feed and the feed's Ed25519 signature of that digest against the configured key, then
// unpacked beside the running copy into a folder of its own. Installing switches the install
// prefix's "current" link to it, on quit or on "再起動". A copy the system's package manager
// installed is never written: it only learns that a newer version exists.

#include "domain/core/Expected.h"
#include "services/platform/AppUpdater.h"
#include "services/platform/Clock.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;


namespace wexly {

class FeedUpdater final : public QObject, public AppUpdater::Backend {
public:
    struct Item {
        QString version; // plain text, at most 40 characters
        qint64 build = 0;
        QUrl url;
        QString sha256; // 64 lower-case hexadecimal digits
        QByteArray signature;
        bool critical = false;
        friend bool operator==(const Item&, const Item&) = default;
    };
    struct Settings {
        QUrl feed;
        QByteArray publicKey;   // raw Ed25519, 32 bytes
        qint64 currentBuild = 0;
        QString executable;     // the running program, as started
        QString folder;         // private: downloads and unpacking
        bool allowLoopbackHTTP = false;
    };

    static constexpr qint64 feedLimit = 64 * 1024;
    static constexpr qint64 packageLimit = qint64(512) * 1024 * 1024;
    static constexpr int requestTimeoutMs = 30000;
    static constexpr int checkIntervalMs = 24 * 60 * 60 * 1000;

    // The feed's newest item, when the bytes are a feed whose package may be fetched.
    static std::optional<Item> readFeed(QByteArrayView json, const QUrl& feed, bool allowLoopbackHTTP);
    // Whether `signature` is the key's Ed25519 signature of the digest's text.
    static bool verify(const QByteArray& publicKey, const QString& sha256, const QByteArray& signature);
    // The install prefix a copy runs from: "<prefix>/current/…" with "current" a link the user
    // can replace; nothing for a copy the system installed.
    static std::optional<QString> installPrefix(const QString& executable);
    // Why a copy run as `executable` cannot install updates itself, in the person's words;
    // nothing when installPrefix finds its prefix.
    static std::optional<QString> cannotInstallReason(const QString& executable);
    // Unpacks a verified package (a gzip'd tar) into "<prefix>/versions/<version>"; refuses
    // absolute paths, "..", devices, hard links and links that leave the folder.
    static Expected<QString, QString> unpack(const QString& package, const QString& prefix, const QString& version);
    // Points "<prefix>/current" at `folder` in one step.
    static bool switchCurrent(const QString& prefix, const QString& folder);

    FeedUpdater(AppUpdater& updater, Settings settings, QObject* parent = nullptr);
    ~FeedUpdater() override;

    void checkForUpdates() override;
    bool confirmRestart(const QString& version) override;
    void setAutomaticallyChecks(bool on) override;
    void setAutomaticallyDownloads(bool) override {}

    // A check of the schedule's (no download unless the person allows it).
    void scheduledCheck();
    // Where a ready update was unpacked; empty until then.
    QString readyFolder() const { return m_readyFolder; }
    // How the application relaunches into the new copy (tests replace it).
    std::function<void(const QString& executable)> relaunch;

private:
    void check(bool byPerson);
    void download(const Item& item);
    void finishDownload(const Item& item, const QString& path);
    void installOnQuit();

    AppUpdater& m_updater;
    Settings m_settings;
    QNetworkAccessManager* m_network = nullptr;
    std::unique_ptr<Timer> m_schedule;
    std::optional<Item> m_found;
    bool m_busy = false;
    bool m_installed = false;
    QString m_readyFolder;
    bool m_readyCritical = false;
};

} // namespace wexly
