// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/account/CrashReports.h"
#include "services/account/ReportSender.h"

#include <functional>

namespace wexly::CrashPrompt {

// What the person answered: whether to send, and whether not to be asked again.
struct Answer {
    bool send = false;
    bool dontAskAgain = false;
};
using Ask = std::function<Answer(const CrashRecord&)>;
using Send = std::function<void(const ReportSender::Fields&)>;

// The launch check: the newest unseen crash of this application, by the person's choice sent,
// offered (the alert) or left. Every report found counts as seen from then on.
void checkOnLaunch();
// The same with the folder, the question and the sending given (tests).
void checkOnLaunch(const QString& folder, const Ask& ask, const Send& send, bool available);
// The fields of a crash report: this run's versions, the record's summary and text.
ReportSender::Fields fields(const CrashRecord& record);
// The alert: "前回、Wexly が予期せず終了しました" with the record, "送る", "送らない" and the
// check box "今後は聞かずに送る".
Answer ask(const CrashRecord& record);

} // namespace wexly::CrashPrompt
