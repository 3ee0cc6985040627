// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/platform/Keychain.h"

namespace wexly {

// Secrets in the desktop's secret store (the Secret Service over D-Bus, or the desktop's
// wallet), through qtkeychain. Every job runs on one worker thread with its own event
// loop; a caller waits at most the time limit (an unlock prompt may never be answered),
// and a job that is still running then is left to finish on its own.
class SecretServiceStore final : public SecretStore {
public:
    static constexpr int defaultTimeLimitMs = 5000;

    explicit SecretServiceStore(int timeLimitMs = defaultTimeLimitMs);

    Lookup find(const QString& service, const QString& account) override;
    qint32 store(const QString& service, const QString& account, const QByteArray& data) override;
    qint32 erase(const QString& service, const QString& account) override;

    int timeLimitMs() const { return m_timeLimitMs; }

private:
    int m_timeLimitMs;
};

} // namespace wexly
