// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Keychain.h"

#include "services/platform/AppIdentity.h"
#include "services/platform/SecretServiceStore.h"

#include <QtCore/QStringDecoder>

#include <atomic>

namespace wexly {

// Maps account names to calls on one replaceable secret store and turns its answers into simpler
// results. The static methods ask store() on every call, so a replacement counts from the next
// one. Text is written as UTF-8 and checked when read back. The in-memory store follows the same
// contract and, while a failure is set, returns it before touching its items.
SecretStore::~SecretStore() = default;

namespace {

std::atomic<SecretStore*> replacedStore{nullptr};

// The newline keeps pairs apart: ("ab", "c") and ("a", "bc") would otherwise both give "abc".
QString itemKey(const QString& service, const QString& account)
{
    return service + u'\n' + account;
}

} // namespace

QString Keychain::service()
{
    return AppIdentity::legacyIdentifier();
}

SecretStore& Keychain::store()
{
    if (SecretStore* store = replacedStore.load(std::memory_order_acquire))
        return *store;
    // Made on the first call that finds no replacement, so a test that sets its store first never
    // builds this one.
    static SecretServiceStore secretService;
    return secretService;
}

SecretStore* Keychain::setStore(SecretStore* store)
{
    // Release publishes the new store's contents to the acquire load in store(); acquire does the
    // same for the old one handed back.
    return replacedStore.exchange(store, std::memory_order_acq_rel);
}

bool Keychain::exists(const QString& account)
{
    return store().find(service(), account).outcome == SecretStore::Outcome::found;
}

std::optional<QString> Keychain::read(const QString& account)
{
    const SecretStore::Lookup lookup = store().find(service(), account);
    if (lookup.outcome != SecretStore::Outcome::found)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of input to be continued. The
    // conversion runs on assignment to the QString, so hasError() means something only after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(lookup.data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

Expected<void, KeychainError> Keychain::write(const QString& value, const QString& account)
{
    const qint32 status = store().store(service(), account, value.toUtf8());
    if (status != 0)
        return unexpected(KeychainError::unexpectedStatus(status));
    return {};
}

void Keychain::deleteItem(const QString& account)
{
    store().erase(service(), account);
}

Expected<void, KeychainError> Keychain::remove(const QString& account)
{
    const qint32 status = store().erase(service(), account);
    if (status != 0)
        return unexpected(KeychainError::unexpectedStatus(status));
    return {};
}

SecretStore::Lookup MemorySecretStore::find(const QString& service, const QString& account)
{
    if (m_failure)
        return {Outcome::unavailable, {}, *m_failure};
    const auto found = m_items.constFind(itemKey(service, account));
    if (found == m_items.cend())
        return {Outcome::absent, {}, KeychainStatus::itemNotFound};
    return {Outcome::found, *found, 0};
}

qint32 MemorySecretStore::store(const QString& service, const QString& account, const QByteArray& data)
{
    if (m_failure)
        return *m_failure;
    m_items.insert(itemKey(service, account), data);
    return 0;
}

qint32 MemorySecretStore::erase(const QString& service, const QString& account)
{
    if (m_failure)
        return *m_failure;
    m_items.remove(itemKey(service, account));
    return 0;
}

} // namespace wexly
