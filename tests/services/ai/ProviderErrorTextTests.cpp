// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ai/ProviderErrorText.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace provider_error_text_tests {

using namespace wexly;

namespace {

// Checks errorDescription against the exact Japanese text expected for each kind of error and for
// a stream's end. A known error type picks its own sentence; an unknown one, or an HTTP body
// without a usable type, falls back to a general sentence or one that shows the status or code.
// The texts hold only while the interface language is ja.
TEST(ProviderErrorText, descriptions)
{
    // Long enough to pass the 200 characters a bad response is cut to. The limit counts characters
    // as a reader sees them: 199 letters and an e with its combining accent are 201 UTF-16 units,
    // yet the accent is kept and only the x after it goes.
    const QString long500 = QString(500, u'あ');
    // The kind of error matters as well as its type: api_error gives the status text from an HTTP
    // reply and the stopped-midway text from a stream.
    const struct {
        ProviderError error;
        QString text;
    } cases[] = {
        {ProviderError::http(500, QStringLiteral("<html>oops</html>")), QStringLiteral("通信に失敗しました（500）。")},
        {ProviderError::http(429, QStringLiteral(R"({"error":{"type":"rate_limit_error"}})")),
         QStringLiteral("Wexly AI が混み合っています。少し待ってから試してください。")},
        {ProviderError::http(529, QStringLiteral(R"({"error":{"type":"overloaded_error"}})")),
         QStringLiteral("AI が混み合っています。少し待ってから試してください。")},
        {ProviderError::http(413, QStringLiteral(R"({"error":{"type":"request_too_large"}})")),
         QStringLiteral("依頼が大きすぎます。資料や依頼を短くして試してください。")},
        {ProviderError::http(400, QStringLiteral(R"({"error":{"type":"invalid_request_error"}})")), QStringLiteral("依頼を処理できませんでした。")},
        {ProviderError::http(500, QStringLiteral(R"({"error":{"type":"api_error"}})")), QStringLiteral("通信に失敗しました（500）。")},
        {ProviderError::http(503, QStringLiteral(R"({"error":{"type":5}})")), QStringLiteral("通信に失敗しました（503）。")},
        {ProviderError::stream(QStringLiteral("api_error"), QStringLiteral("x")),
         QStringLiteral("AI の応答が途中で止まりました。もう一度試してください。")},
        {ProviderError::stream(QStringLiteral("odd"), QStringLiteral("x")),
         QStringLiteral("AI の応答を受け取れませんでした。もう一度試してください。")},
        {ProviderError::stream(QStringLiteral("rate_limit_error"), QString()),
         QStringLiteral("Wexly AI が混み合っています。少し待ってから試してください。")},
        {ProviderError::badResponse(long500), QStringLiteral("応答を読めませんでした: ") + QString(200, u'あ')},
        {ProviderError::badResponse(QString(199, u'a') + QStringLiteral("e\u0301x")),
         QStringLiteral("応答を読めませんでした: ") + QString(199, u'a') + QStringLiteral("e\u0301")},
        {ProviderError::refused(QStringLiteral("理由")), QStringLiteral("モデルが応答を断りました: 理由")},
        {ProviderError::account(QStringLiteral("unauthenticated")), QStringLiteral("もう一度サインインしてください。")},
        {ProviderError::account(QStringLiteral("unavailable")),
         QStringLiteral("Wexly AI が一時的に使えません。しばらくしてから試してください。")},
        {ProviderError::account(QStringLiteral("quota")), QStringLiteral("Wexly AI を使えませんでした（quota）。")},
        {ProviderError::missingAPIKey(), QStringLiteral("API キーがありません。設定で保存してください。")},
    };
    for (const auto& test : cases)
        EXPECT_EQ(errorDescription(test.error), test.text);
    // A finished call has nothing to describe, while a transfer failure passes its own text
    // through unchanged.
    EXPECT_EQ(errorDescription(StreamEnd::finished()), QString());
    EXPECT_EQ(errorDescription(StreamEnd::failedWith(QStringLiteral("Connection refused"))), QStringLiteral("Connection refused"));
}

} // namespace

} // namespace provider_error_text_tests
