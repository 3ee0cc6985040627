// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

namespace wexly {

// Status codes of secret-store failures, numbered like the platform keychain's.
namespace KeychainStatus {
inline constexpr qint32 itemNotFound = -25300;
inline constexpr qint32 notAvailable = -25291;          // no secret service reachable
inline constexpr qint32 authFailed = -25293;            // the store is locked or refused
inline constexpr qint32 userCanceled = -128;            // the person refused the prompt
inline constexpr qint32 interactionNotAllowed = -25308; // no answer within the time limit
inline constexpr qint32 internalComponent = -2070;      // anything else
} // namespace KeychainStatus

struct KeychainError {
    enum class Kind { unexpectedStatus };
    Kind kind = Kind::unexpectedStatus;
    qint32 status = 0;

    static KeychainError unexpectedStatus(qint32 status) { return {Kind::unexpectedStatus, status}; }
    friend bool operator==(const KeychainError&, const KeychainError&) = default;
};

// Where secrets live: one text per (service, account). `found`, `absent` (no such item) and
// `unavailable` (no store, locked, refused or no answer in time) are told apart.
class SecretStore {
public:
    enum class Outcome { found, absent, unavailable };
    struct Lookup {
        Outcome outcome = Outcome::absent;
        QByteArray data;
        qint32 status = 0; // for absent and unavailable
    };

    virtual ~SecretStore();
    virtual Lookup find(const QString& service, const QString& account) = 0;
    // Adds or replaces the item; 0 on success, else a KeychainStatus.
    virtual qint32 store(const QString& service, const QString& account, const QByteArray& data) = 0;
    // Removes the item; 0 when it is gone (or was never there), else a KeychainStatus.
    virtual qint32 erase(const QString& service, const QString& account) = 0;
};

// The application's secrets: one item per account name under the fixed service name
// (AppIdentity::legacyIdentifier()). Calls are synchronous and bounded in time; a secret
// never goes anywhere but the secret store (no file, no fallback in the clear).
struct Keychain {
    // True only when the item is there and could be looked up.
    static bool exists(const QString& account);
    // The item's text; nothing when it is missing, unreadable or not UTF-8.
    static std::optional<QString> read(const QString& account);
    static Expected<void, KeychainError> write(const QString& value, const QString& account);
    // Silent whether or not there was an item.
    static void deleteItem(const QString& account);
    // The same, telling a store that could not be reached from one without the item.
    static Expected<void, KeychainError> remove(const QString& account);

    static QString service();
    // The store in use: the Secret Service unless a test set another (the caller keeps it
    // alive; nullptr restores). Answers the store set before.
    static SecretStore& store();
    static SecretStore* setStore(SecretStore* store);
};

// Secrets in memory: the fake for tests. It can play a store that is not there.
class MemorySecretStore final : public SecretStore {
public:
    Lookup find(const QString& service, const QString& account) override;
    qint32 store(const QString& service, const QString& account, const QByteArray& data) override;
    qint32 erase(const QString& service, const QString& account) override;

    // While set, every call fails with this status (and changes nothing).
    void setFailure(std::optional<qint32> status) { m_failure = status; }
    int itemCount() const { return int(m_items.size()); }

private:
    QHash<QString, QByteArray> m_items; // service + '\n' + account
    std::optional<qint32> m_failure;
};

} // namespace wexly
