// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <variant>

namespace wexly {

// Why a model call failed. The person reads it through errorDescription() of the AI services.
struct ProviderError {
    // The service answered with a status other than 200.
    struct Http {
        int status; // value-initialised with the case
        QString body;
        friend bool operator==(const Http&, const Http&) = default;
    };
    // The event stream reported an error.
    struct Stream {
        QString type;
        QString message;
        friend bool operator==(const Stream&, const Stream&) = default;
    };
    // The response could not be read at all.
    struct BadResponse {
        QString detail;
        friend bool operator==(const BadResponse&, const BadResponse&) = default;
    };
    // The model declined; what it wrote.
    struct Refused {
        QString text;
        friend bool operator==(const Refused&, const Refused&) = default;
    };
    // The account's AI proxy refused; its error type without the "wexly_" prefix.
    struct Account {
        QString code;
        friend bool operator==(const Account&, const Account&) = default;
    };
    // The call needs the user's own API key and none is stored.
    struct MissingAPIKey {
        friend bool operator==(const MissingAPIKey&, const MissingAPIKey&) = default;
    };

    std::variant<Http, Stream, BadResponse, Refused, Account, MissingAPIKey> value;

    static ProviderError http(int status, QString body) { return {Http{status, std::move(body)}}; }
    static ProviderError stream(QString type, QString message) { return {Stream{std::move(type), std::move(message)}}; }
    static ProviderError badResponse(QString detail) { return {BadResponse{std::move(detail)}}; }
    static ProviderError refused(QString text) { return {Refused{std::move(text)}}; }
    static ProviderError account(QString code) { return {Account{std::move(code)}}; }
    static ProviderError missingAPIKey() { return {MissingAPIKey{}}; }

    template <typename T>
    const T* as() const
    {
        return std::get_if<T>(&value);
    }

    friend bool operator==(const ProviderError&, const ProviderError&) = default;
};

} // namespace wexly
