// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"
#include "services/ai/ModelProvider.h"

#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace wexly {

class UsageLedger;
class WexlyAccount;

// The Messages API with a streamed reply, reached with an API key or through the cloud
// service's AI proxy with the signed-in account's ID token. Immutable; calls may overlap.
class AnthropicProvider final : public ModelProvider {
public:
    // Hands the secret of one request to `done` on the calling thread, or why there is none.
    // It is fetched for every request, sent only in its header and never kept.
    using SecretSource = std::function<void(std::function<void(Expected<QString, StreamEnd>)> done)>;

    struct Auth {
        enum class Kind { apiKey, wexly };
        Kind kind = Kind::apiKey;
        SecretSource secret;

        // A key sent unchanged with every request.
        static Auth apiKey(QString key);
        // The key stored in the keychain under `account`, read for every request off the
        // calling thread; a call without one fails with missingAPIKey.
        static Auth storedAPIKey(QString account);
        // The account's bearer ID token, asked for every request.
        static Auth wexly(SecretSource token);
    };

    // The messages endpoint of the Messages API.
    static QUrl defaultEndpoint();

    // Usage lands in `ledger` (the shared one when null); the caller keeps it alive.
    explicit AnthropicProvider(Auth auth, QUrl endpoint = defaultEndpoint(), UsageLedger* ledger = nullptr);

    // The account's provider through its AI proxy: nothing without a cloud configuration or
    // while nobody is signed in.
    static std::shared_ptr<AnthropicProvider> wexly(WexlyAccount& account, UsageLedger* ledger = nullptr);

    QString name() const override { return QStringLiteral("Anthropic"); }
    std::unique_ptr<ModelStream> stream(const ModelRequest& request) override;

    const Auth& auth() const { return m_auth; }
    const QUrl& endpoint() const { return m_endpoint; }

    // The request body; written compact with sorted keys.
    static JSONValue body(const ModelRequest& request);
    // The wire forms of a block and of a turn.
    static JSONValue encode(const ContentBlock& block);
    static JSONValue encode(const ChatTurn& turn);
    // Every turn's wire form, with cache marks on the last block (reasoning passed over) of
    // the last two user turns.
    static JSONArray cachedMessages(const QList<ChatTurn>& turns);
    // {"type": "ephemeral"}
    static const JSONValue& cacheControl();

    // The headers of a request besides the credential's, and the credential's, in order.
    static QList<std::pair<QByteArray, QByteArray>> headers(const ModelRequest& request, Auth::Kind kind,
                                                             const QString& secret);
    // Whether a key or token goes into a header as it is: printable ASCII only, so that a line
    // break pasted with it can never begin a header of its own.
    static bool isHeaderSafe(QStringView secret);
    // Why a stored key is refused before any request.
    static QString unusableKeyText();
    // How long the exchange may stay idle.
    static constexpr int idleLimitMs = 600 * 1000;
    // An error body is read this far.
    static constexpr qint64 maximumErrorBodyBytes = 1024 * 1024;

private:
    Auth m_auth;
    QUrl m_endpoint;
    UsageLedger* m_ledger;
};

} // namespace wexly
