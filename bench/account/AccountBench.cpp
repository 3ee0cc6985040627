// SPDX-License-Identifier: GPL-3.0-or-later
// The cloud account's hot paths beside what they cannot be cheaper than: a cached ID token
// beside reading a text through a callback, a function call to the loopback service beside a
// bare POST of the same body, and an issue report's attachments beside joining as many lines.
#include "services/account/CallableClient.h"
#include "services/account/CloudAccount.h"
#include "services/account/ReportAttachments.h"
#include "services/platform/Keychain.h"
#include "services/platform/LogRing.h"
#include "services/platform/Preferences.h"
#include "support/FakeCloud.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace account_bench {

using namespace wexly;
using namespace wexly::test;

namespace {

// Runs this thread's event loop until `done` returns true. There is no time limit, so a caller
// needs a predicate that some coming event turns true.
template <typename Predicate>
void spinUntil(Predicate done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// An account signed in at the loopback service, its secrets and preferences in memory.
struct SignedIn {
    // The account is declared last, after the service, the secrets and the preferences, so these
    // exist before it is made. `previous` comes after `secrets` because its initializer passes
    // that store's address and keeps the one it replaced.
    FakeCloud cloud;
    MemorySecretStore secrets;
    MemoryPreferences preferences;
    SecretStore* previous = Keychain::setStore(&secrets);
    std::unique_ptr<CloudAccount> account;

    SignedIn()
    {
        Preferences::setStandard(&preferences);
        account = std::make_unique<CloudAccount>(WexlyServer::fromJSON(cloud.configuration()));
        account->setOpener([this](const QUrl& page) {
            const QUrl link(QString::fromUtf8(cloud.followSignIn(page)));
            // Stands in for the browser. The link is queued, so the account receives it from the
            // event loop after the opener has returned, not from inside its own call. With the
            // account as context, a call still waiting is dropped if the account goes.
            QMetaObject::invokeMethod(account.get(), [this, link] { account->receiveAuthCallback(link); }, Qt::QueuedConnection);
        });
        bool done = false;
        account->signIn([&](Expected<void, AccountError>) { done = true; });
        // `done` is a local captured by reference, so the constructor waits here until the
        // callback has run.
        spinUntil([&] { return done; });
    }
    ~SignedIn()
    {
        // The account goes first, while the store and preferences it was made with are still
        // installed; then the process-wide settings are put back for the next benchmark.
        account.reset();
        Keychain::setStore(previous);
        Preferences::setStandard(nullptr);
    }
};

void CachedIDToken(benchmark::State& state)
{
    SignedIn signedIn;
    for (auto _ : state) {
        QString token;
        // No event loop turn follows, so the figure holds only while the callback runs before
        // currentIDToken returns, as a cached token allows. Signing in lies outside the timed
        // loop.
        signedIn.account->currentIDToken([&](Expected<QString, AccountError> t) { token = t.value(); });
        benchmark::DoNotOptimize(token);
    }
}
BENCHMARK(CachedIDToken);

void TextThroughACallback(benchmark::State& state)
{
    const QString held = QStringLiteral("eyJhbGciOiJub25lIn0.eyJ1c2VyX2lkIjoiZmFrZSJ9.");
    // Both the reader and its callback are std::function, so the anchor pays for two type-erased
    // calls and one string assignment.
    const std::function<void(const std::function<void(const QString&)>&)> read = [&](const std::function<void(const QString&)>& done) {
        done(held);
    };
    for (auto _ : state) {
        QString token;
        read([&](const QString& t) { token = t; });
        benchmark::DoNotOptimize(token);
    }
}
BENCHMARK(TextThroughACallback);

void CallableCall(benchmark::State& state)
{
    SignedIn signedIn;
    for (auto _ : state) {
        bool done = false;
        signedIn.account->client().call(QStringLiteral("account"), JSONObject(), true, {},
                                         [&](Expected<JSONValue, AccountError>) { done = true; });
        spinUntil([&] { return done; });
    }
}
// Real time counts the wait for the reply, which this thread's processor time would leave out.
// BarePost is timed the same way, so the two compare.
BENCHMARK(CallableCall)->UseRealTime();

void BarePost(benchmark::State& state)
{
    SignedIn signedIn;
    // One manager serves all iterations, so its connection to the service can be reused instead of
    // being opened for each post.
    QNetworkAccessManager network;
    const QUrl url = WexlyServer::fromJSON(signedIn.cloud.configuration())->function(QStringLiteral("account"));
    const QByteArray bearer = "Bearer " + signedIn.cloud.currentIDToken();
    for (auto _ : state) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        request.setRawHeader("Authorization", bearer);
        QNetworkReply* reply = network.post(request, QByteArray(R"({"data":{}})"));
        spinUntil([&] { return reply->isFinished(); });
        benchmark::DoNotOptimize(reply->readAll());
        reply->deleteLater();
    }
}
BENCHMARK(BarePost)->UseRealTime();

void Attachments(benchmark::State& state)
{
    LogRing::clear();
    const Date now = Date::now();
    // Exactly `capacity` lines fill the ring, and JoinedLines joins the same number. The empty
    // crash folder keeps reports on this machine out of the figure.
    for (int i = 0; i < LogRing::capacity; ++i)
        LogRing::record(QStringLiteral("io.wexly.bench"), QStringLiteral("GET https://example.com/api/%1 answered 200 in 12 ms").arg(i), now);
    QTemporaryDir noCrashes;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportAttachments::collect(now, noCrashes.path()));
    // The ring is shared by the whole process, so these lines are cleared before another benchmark
    // runs.
    LogRing::clear();
}
BENCHMARK(Attachments);

void JoinedLines(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < LogRing::capacity; ++i)
        lines.append(QStringLiteral("12:00:00 [io.wexly.bench] GET https://example.com/api/%1 answered 200 in 12 ms").arg(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(lines.join(u'\n'));
}
BENCHMARK(JoinedLines);

} // namespace

} // namespace account_bench
