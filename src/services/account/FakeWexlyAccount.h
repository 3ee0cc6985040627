// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/account/WexlyAccount.h"

namespace wexly {

// An account for tests: its configuration, sign-in state and tokens are what the test sets.
// Tokens are handed out through the event loop, as the real account's are. A sign-in waits
// until the test finishes it (finishSignIn) or it is cancelled; a deletion answers through
// the event loop with what the test set.
class FakeWexlyAccount final : public WexlyAccount {
public:
    std::optional<WexlyServer> server() const override { return m_server; }
    bool isSignedIn() const override { return m_signedIn; }
    void currentIDToken(std::function<void(Expected<QString, AccountError>)> done) override;
    std::optional<User> user() const override { return m_signedIn ? std::optional<User>(m_user) : std::nullopt; }
    bool isSigningIn() const override { return bool(m_pendingSignIn); }
    void signIn(std::function<void(Expected<void, AccountError>)> done) override;
    void cancelSignIn() override;
    void signOut() override;
    void deleteAccount(std::function<void(Expected<void, AccountError>)> done) override;

    void setServer(std::optional<WexlyServer> server);
    void setSignedIn(bool signedIn);
    void setUser(User user);
    // Ends the waiting sign-in: signed in as the user set, or failed with `error`.
    void finishSignIn(std::optional<AccountError> error = std::nullopt);
    // What the next deletion answers.
    void setDeleteResult(std::optional<AccountError> error) { m_deleteError = std::move(error); }
    int signOuts() const { return m_signOuts; }
    int deletions() const { return m_deletions; }
    // The next tokens handed out; the last one stays. An error signs the account out.
    void setToken(Expected<QString, AccountError> token) { m_token = std::move(token); }
    int tokenRequests() const { return m_tokenRequests; }

private:
    std::optional<WexlyServer> m_server;
    bool m_signedIn = false;
    User m_user{QStringLiteral("uid-1"), QStringLiteral("person@example.com"), QStringLiteral("Person")};
    std::function<void(Expected<void, AccountError>)> m_pendingSignIn;
    std::optional<AccountError> m_deleteError;
    int m_signOuts = 0;
    int m_deletions = 0;
    Expected<QString, AccountError> m_token = QStringLiteral("fake-id-token");
    int m_tokenRequests = 0;
};

} // namespace wexly
