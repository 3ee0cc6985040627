// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/lsp/DocumentLanguage.h"
#include "services/lsp/LanguageAddonCatalog.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace wexly {


// The add-ons the application offers, their downloads with the bundled Node and npm, and
// their removal. One per process, main thread. An install never touches the add-on's folder
// until npm has succeeded in a fresh staging folder from the application's own lock file.
class LanguageAddonStore : public QObject {
    Q_OBJECT
public:
    struct Status {
        enum class Kind { downloading, failed, needsTool, notInstalled, installed };
        Kind kind = Kind::notInstalled;
        // The failure's text, or the install instruction of the missing tool.
        QString text;
        friend bool operator==(const Status&, const Status&) = default;
    };

    static LanguageAddonStore& shared();
    // The bundled catalogue when none is given.
    explicit LanguageAddonStore(std::optional<QList<LanguageAddon>> catalog = std::nullopt, QObject* parent = nullptr);
    ~LanguageAddonStore() override;

    const QList<LanguageAddon>& catalog() const { return m_catalog; }
    const QSet<QString>& fetching() const { return m_fetching; }
    const QHash<QString, QString>& failures() const { return m_failures; }
    qint64 version() const { return m_version; }

    // Whether documents may start downloads; the project points it at the setting.
    std::function<bool()> automaticEnabled = [] { return true; };
    int timeoutMs = 180000;

    // Starts an automatic download for a document's language when every rule allows it.
    void ensure(const DocumentLanguage& language);
    std::optional<LanguageAddon> addon(const QString& languageID) const;
    Status status(const LanguageAddon& addon) const;
    void fetch(const LanguageAddon& addon);
    void cancel(const QString& id);
    void remove(const LanguageAddon& addon);
    static qint64 size(const QString& id);

    // The text npm's end gives, first match wins; nothing for success.
    static std::optional<QString> npmResult(int exitCode, bool endedBySignal, bool timedOut, const QString& errorOutput);

signals:
    void fetchingChanged();
    void failuresChanged();
    void versionChanged();
    // After an install or a removal: the languages its servers serve and the ids of its server descriptions.
    void addonsChanged(const QSet<QString>& languages, const QStringList& servers);

private:
    struct Install;
    void finished(const QString& id, const std::optional<QString>& failure, bool cancelled);
    void changed(const LanguageAddon& addon);
    void bumpVersion();
    static void removeLegacyFolder();

    QList<LanguageAddon> m_catalog;
    QSet<QString> m_fetching;
    QHash<QString, QString> m_failures;
    qint64 m_version = 0;
    QHash<QString, Install*> m_tasks;
};

} // namespace wexly
