// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ai/ProviderErrorText.h"

#include "domain/json/JSONValue.h"
#include "domain/session/SessionText.h"
#include "services/ai/AnthropicStreamReader.h"
#include "services/localization/UIText.h"

#include <optional>

namespace wexly {

namespace {

// The text of an error type, with the status code when the service answered with one.
QString typeText(const std::optional<QString>& type, std::optional<int> status)
{
    // A missing type equals none of these names and falls through to the status or the last text.
    // The known types above the status test win over it: rate_limit_error with status 429 gives
    // the busy text, without the number.
    if (type == AnthropicStreamReader::cutType())
        return UIText::l(QStringLiteral("通信が途中で切れたので、ここで止まりました。「続けて」と送ると続きから進めます"));
    if (type == u"rate_limit_error")
        return UIText::l(QStringLiteral("Wexly AI が混み合っています。少し待ってから試してください。"));
    if (type == u"overloaded_error")
        return UIText::l(QStringLiteral("AI が混み合っています。少し待ってから試してください。"));
    if (type == u"request_too_large")
        return UIText::l(QStringLiteral("依頼が大きすぎます。資料や依頼を短くして試してください。"));
    if (type == u"invalid_request_error")
        return UIText::l(QStringLiteral("依頼を処理できませんでした。"));
    // Tested before api_error, so an HTTP 500 whose body says api_error shows its number. The text
    // below is for an api_error inside a stream, which is passed without a status.
    if (status)
        return UIText::l(QStringLiteral("通信に失敗しました（%lld）。"), {qint64(*status)});
    if (type == u"api_error")
        return UIText::l(QStringLiteral("AI の応答が途中で止まりました。もう一度試してください。"));
    return UIText::l(QStringLiteral("AI の応答を受け取れませんでした。もう一度試してください。"));
}

std::optional<QString> bodyErrorType(const QString& body)
{
    // A body that is not JSON, such as an HTML page from a proxy, gives no type, and typeText then
    // goes by the status alone.
    const std::optional<JSONValue> json = JSONValue::parse(body);
    if (!json)
        return std::nullopt;
    const JSONValue* error = json->find(u"error");
    const JSONValue* type = error ? error->find(u"type") : nullptr;
    // A body of {"error":{"type":"overloaded_error"}} gives overloaded_error; a type that is not a
    // string counts as none.
    return type && type->isString() ? std::optional<QString>(type->string()) : std::nullopt;
}

} // namespace

QString errorDescription(const ProviderError& error)
{
    if (const auto* http = error.as<ProviderError::Http>())
        return typeText(bodyErrorType(http->body), http->status);
    if (const auto* stream = error.as<ProviderError::Stream>())
        return typeText(stream->type, std::nullopt);
    // The detail can be long, so only its beginning is shown.
    if (const auto* bad = error.as<ProviderError::BadResponse>())
        return UIText::l(QStringLiteral("応答を読めませんでした: ")) + SessionText::firstCharacters(bad->detail, 200).toString();
    if (const auto* refused = error.as<ProviderError::Refused>())
        return UIText::l(QStringLiteral("モデルが応答を断りました: ")) + refused->text;
    if (const auto* account = error.as<ProviderError::Account>()) {
        if (account->code == u"unauthenticated")
            return UIText::l(QStringLiteral("もう一度サインインしてください。"));
        if (account->code == u"unavailable")
            return UIText::l(QStringLiteral("Wexly AI が一時的に使えません。しばらくしてから試してください。"));
        return UIText::l(QStringLiteral("Wexly AI を使えませんでした（%@）。"), {account->code});
    }
    // Reached when the error is none of the five kinds tested above.
    return UIText::l(QStringLiteral("API キーがありません。設定で保存してください。"));
}

QString errorDescription(const StreamEnd& end)
{
    switch (end.kind) {
    case StreamEnd::Kind::finished:
        return {};
    case StreamEnd::Kind::provider:
        // Needs error to be set, as StreamEnd::provider() does.
        return errorDescription(*end.error);
    case StreamEnd::Kind::failed:
        return end.failure;
    }
    return {};
}

} // namespace wexly
