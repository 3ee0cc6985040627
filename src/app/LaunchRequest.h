// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a later start hands to the running application: one line, "show", a "wexly://"
// address or "open " and the percent-encoded absolute folder a "--project" asked for.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace wexly {

struct LaunchRequest {
    std::optional<QUrl> url; // with no folder either: "show yourself"
    std::optional<QString> project = std::nullopt; // an absolute, clean folder path

    // What a start hands over: its first "wexly://" argument, else the folder of its
    // "--project" (relative to `currentDirectory`), else "show".
    static LaunchRequest fromArguments(const QStringList& arguments);
    static LaunchRequest fromArguments(const QStringList& arguments, const QString& currentDirectory);
    // The line written on the socket, newline included.
    QByteArray message() const;
    // Exactly one request, or nothing: one line ending in a newline, nothing after it, no
    // control characters, valid UTF-8, "show", a valid "wexly://" address or "open " and an
    // absolute clean path, at most maxMessage bytes in all.
    static std::optional<LaunchRequest> parse(QByteArrayView bytes);

    static constexpr qsizetype maxMessage = 4096;
    friend bool operator==(const LaunchRequest&, const LaunchRequest&) = default;
};

} // namespace wexly
