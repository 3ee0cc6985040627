// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppSettings.h"
#include "services/account/FakeWexlyAccount.h"
#include "services/ai/AnthropicProvider.h"
#include "services/ai/ScenarioProvider.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Keychain.h"
#include "services/platform/Preferences.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace make_provider_tests {

using namespace wexly;

namespace {

TEST(MakeProvider, oneRowPerWayToReachAModel)
{
    MemorySecretStore secrets;
    SecretStore* previous = Keychain::setStore(&secrets);
    FakeWexlyAccount signedIn;
    signedIn.setServer(WexlyServer{QUrl(QStringLiteral("https://functions.example/v1"))});
    signedIn.setSignedIn(true);
    FakeWexlyAccount signedOut;
    signedOut.setServer(WexlyServer{QUrl(QStringLiteral("https://functions.example/v1"))});

    enum class Made { none, scenario, account, apiKey };
    const struct {
        const char* name;
        AppSettings::Provider provider;
        WexlyAccount* account;
        bool storedKey;
        Made made;
    } rows[] = {
        {"mock", AppSettings::Provider::mock, &signedIn, true, Made::scenario},
        {"signed in", AppSettings::Provider::anthropic, &signedIn, true, Made::account},
        {"a stored key", AppSettings::Provider::anthropic, &signedOut, true, Made::apiKey},
        {"a stored key, no account", AppSettings::Provider::anthropic, nullptr, true, Made::apiKey},
        {"neither", AppSettings::Provider::anthropic, &signedOut, false, Made::none},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.storedKey)
            ASSERT_TRUE(Keychain::write(QStringLiteral("sk-ant-1"), AppSettings::apiKeyAccount));
        else
            Keychain::deleteItem(AppSettings::apiKeyAccount);
        WexlyAccount::setShared(row.account);
        MemoryPreferences defaults;
        AppSettings settings(defaults);
        settings.setProvider(row.provider);
        const std::shared_ptr<ModelProvider> made = settings.makeProvider();
        const auto* anthropic = dynamic_cast<const AnthropicProvider*>(made.get());
        switch (row.made) {
        case Made::none:
            EXPECT_EQ(made, nullptr);
            break;
        case Made::scenario:
            EXPECT_NE(dynamic_cast<const ScenarioProvider*>(made.get()), nullptr);
            // A fresh demonstration each time.
            EXPECT_NE(settings.makeProvider(), made);
            break;
        case Made::account:
            ASSERT_NE(anthropic, nullptr);
            EXPECT_EQ(anthropic->auth().kind, AnthropicProvider::Auth::Kind::wexly);
            EXPECT_TRUE(anthropic->endpoint().path().endsWith(u"/aiProxy"));
            break;
        case Made::apiKey:
            ASSERT_NE(anthropic, nullptr);
            EXPECT_EQ(anthropic->auth().kind, AnthropicProvider::Auth::Kind::apiKey);
            EXPECT_EQ(anthropic->endpoint(), AnthropicProvider::defaultEndpoint());
            break;
        }
        BlockingWork::pool().waitForDone();
        QCoreApplication::processEvents();
    }
    WexlyAccount::setShared(nullptr);
    Keychain::setStore(previous);
}

} // namespace

} // namespace make_provider_tests
