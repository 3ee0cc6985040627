// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's and the project's snippet files (JSON with comments, in the common editor
// snippet format), read again when anything in their folders changes, and the snippets that
// apply to a language. Snippet files are outside input: regular files directly inside the
// folder only, never through a link, each at most 1 MiB, at most 200 per folder.
#include "services/completion/SnippetVariables.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace wexly {

namespace JSONC {
// Strict JSON from JSON with comments and trailing commas.
QByteArray clean(QByteArrayView text);
} // namespace JSONC

namespace SnippetFile {
constexpr qint64 sizeLimit = 1 << 20;
constexpr int filesPerFolder = 200;
QList<UserSnippet> load(const QString& folder, const QString& origin);
QList<UserSnippet> parse(QByteArrayView data, const std::optional<QString>& language, const QString& origin);
} // namespace SnippetFile

class SnippetStore {
public:
    explicit SnippetStore(QString projectRoot);

    const QString& projectRoot() const { return m_projectRoot; }
    std::function<QList<UserSnippet>()> extensionSnippets = [] { return QList<UserSnippet>(); };
    std::function<bool()> projectSnippetsEnabled = [] { return true; };

    QList<UserSnippet> snippets(const QString& language);
    // Forgets the stamp, so the next lookup reads the folders again.
    void reload() { m_stamp.clear(); }

    static QString userFolder();
    QString projectFolder() const;

private:
    void reloadIfChanged();

    QString m_projectRoot;
    QList<UserSnippet> m_cache;
    QMap<QString, qint64> m_stamp;
};

} // namespace wexly
