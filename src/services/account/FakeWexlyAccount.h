// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/account/WexlyAccount.h"

namespace wexly {

// An account for tests: its configuration, sign-in state and tokens are what the test sets.
// Tokens are handed out through the event loop, as the real account's are.
class FakeWexlyAccount final : public WexlyAccount {
public:
    std::optional<WexlyServer> server() const override { return m_server; }
    bool isSignedIn() const override { return m_signedIn; }
    void currentIDToken(std::function<void(Expected<QString, AccountError>)> done) override;

    void setServer(std::optional<WexlyServer> server) { m_server = std::move(server); }
    void setSignedIn(bool signedIn) { m_signedIn = signedIn; }
    // The next tokens handed out; the last one stays. An error signs the account out.
    void setToken(Expected<QString, AccountError> token) { m_token = std::move(token); }
    int tokenRequests() const { return m_tokenRequests; }

private:
    std::optional<WexlyServer> m_server;
    bool m_signedIn = false;
    Expected<QString, AccountError> m_token = QStringLiteral("fake-id-token");
    int m_tokenRequests = 0;
};

} // namespace wexly
