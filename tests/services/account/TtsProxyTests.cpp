// SPDX-License-Identifier: GPL-3.0-or-later
// The narration voice's audio from the cloud account's "ttsProxy" on the loopback service: the
// request's body and bearer, the audio of a 200, and nothing for other answers or no account.
#include "services/account/FakeWexlyAccount.h"
#include "services/speech/PremiumAudio.h"
#include "support/FakeCloud.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>

namespace tts_proxy_tests {

using namespace wexly;
using namespace wexly::test;

// Takes the shared audio source from unavailable to available, then through four scripted replies.
// The source follows whatever account is shared: a configuration alone is not enough, and a
// sign-in is needed too.
TEST(TtsProxyTest, AudioComesFromTheCloudAccountsFunction)
{
    FakeCloud cloud;
    FakeWexlyAccount account;
    WexlyAccount::setShared(&account);
    // The account lives on this stack but the shared pointer outlasts the test, so the guard
    // clears it on any way out, including the early return of an ASSERT. Being declared after the
    // account, it runs before the account is destroyed.
    const auto restore = qScopeGuard([] { WexlyAccount::setShared(nullptr); });
    PremiumAudioSource& source = PremiumAudioSource::shared();
    EXPECT_FALSE(source.available()) << "no configuration";

    account.setServer(WexlyServer::fromJSON(cloud.configuration()));
    EXPECT_FALSE(source.available()) << "nobody signed in";
    account.setSignedIn(true);
    account.setToken(u"voice-token"_qs);
    ASSERT_TRUE(source.available());

    struct Row {
        const char* name;
        FakeCloud::Reply reply;
        int status;
        bool audio;
    };
    const QByteArray wav = FakeCloud::wav(0.1);
    const QList<Row> rows{
        {"audio", {200, QJsonDocument(QJsonObject{{"audio", QString::fromLatin1(wav.toBase64())}}).toJson()}, 200, true},
        {"no audio", {200, "{\"audio\":3}"}, 200, false},
        {"not json", {200, "<html>"}, 200, false},
        {"refused", {401, "{}"}, 401, false},
    };
    for (const Row& row : rows) {
        cloud.overrides[u"/functions/ttsProxy"_qs] = [&row](const FakeCloud::Request&) { return row.reply; };
        std::optional<PremiumAudioSource::Reply> answer;
        source.request(u"まとめ。"_qs, u"ja-voice"_qs, [&](PremiumAudioSource::Reply r) { answer = std::move(r); });
        QElapsedTimer timer;
        timer.start();
        // The answer arrives through the event loop, so events are pumped until it comes or five
        // seconds pass.
        while (!answer && timer.elapsed() < 5000)
            wexly::test::awaitEvents(20);
        ASSERT_TRUE(answer) << row.name;
        EXPECT_EQ(answer->status, row.status) << row.name;
        // Status and audio are separate: a 200 whose "audio" is the number 3, or whose body is
        // HTML, keeps its status but carries no audio.
        EXPECT_EQ(answer->audio.has_value(), row.audio) << row.name;
        if (row.audio) {
            EXPECT_EQ(*answer->audio, wav);
        }
        // The cloud keeps the requests of earlier rows as well, so the last one belongs to this
        // row.
        const FakeCloud::Request sent = cloud.requestsTo(u"/functions/ttsProxy"_qs).last();
        EXPECT_EQ(sent.bearer(), "voice-token") << row.name;
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        EXPECT_EQ(body.value(u"text"_qs).toString(), u"まとめ。"_qs);
        EXPECT_EQ(body.value(u"voice"_qs).toString(), u"ja-voice"_qs);
        EXPECT_EQ(body.size(), 2);
    }
}

} // namespace tts_proxy_tests
