// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a later start hands to the running application: one line, "show" or a "wexly://"
// address.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace wexly {

struct LaunchRequest {
    std::optional<QUrl> url; // nothing: "show yourself"

    // What a start hands over: its first "wexly://" argument, else "show".
    static LaunchRequest fromArguments(const QStringList& arguments);
    // The line written on the socket, newline included.
    QByteArray message() const;
    // Exactly one request, or nothing: one line ending in a newline, nothing after it, no
    // control characters, valid UTF-8, "show" or a valid "wexly://" address, at most
    // maxMessage bytes in all.
    static std::optional<LaunchRequest> parse(QByteArrayView bytes);

    static constexpr qsizetype maxMessage = 4096;
    friend bool operator==(const LaunchRequest&, const LaunchRequest&) = default;
};

} // namespace wexly
