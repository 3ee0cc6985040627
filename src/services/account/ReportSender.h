// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One report to the cloud service's "report" function: a crash record offered after an
// unexpected exit, or what the person wrote in the contact window. A flat JSON object of text
// fields, with the bearer ID token while someone is signed in.

#include "domain/core/Expected.h"
#include "services/account/WexlyServer.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace wexly {

class WexlyAccount;

namespace ReportSender {

using Fields = QMap<QString, QString>;

// Whether there is anywhere to send to.
bool isAvailable();
// "<version> (<build>)", "?" for what is missing.
QString appVersion();
// "Linux " and the system's own name for itself.
QString osVersion();
// The person's text for a status that is not 200 (0: no HTTP answer at all).
QString serverError(int status);
QString unavailableText();

// Sends the fields; `done` gets nothing on a 200, else the text to show. `server` and
// `account` default to the application's.
void send(const Fields& fields, std::function<void(Expected<void, QString>)> done,
          const std::optional<WexlyServer>& server = WexlyServer::current(), WexlyAccount* account = nullptr);
// The same, for tests and callers that know their time limit.
void send(const Fields& fields, std::function<void(Expected<void, QString>)> done, const std::optional<WexlyServer>& server,
          WexlyAccount* account, int timeoutMs);

} // namespace ReportSender

} // namespace wexly
