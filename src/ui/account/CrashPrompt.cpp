// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/account/CrashPrompt.h"

#include "services/account/CrashReporting.h"
#include "services/localization/UIText.h"
#include "ui/design/Theme.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace wexly::CrashPrompt {

// Settles at launch what becomes of a crash that an earlier run left behind. The short
// checkOnLaunch passes the real folder, alert and sender to the longer one, which looks for unseen
// records, marks them seen and then follows the stored choice: send at once, stay silent, or ask.
// An answer can replace the stored choice before anything is sent. Both sending paths build their
// payload with fields.
ReportSender::Fields fields(const CrashRecord& record)
{
    return {
        {QStringLiteral("kind"), QStringLiteral("crash")},
        {QStringLiteral("appVersion"), ReportSender::appVersion()},
        {QStringLiteral("osVersion"), ReportSender::osVersion()},
        {QStringLiteral("summary"), record.summary},
        {QStringLiteral("report"), record.report},
    };
}

Answer ask(const CrashRecord& record)
{
    QMessageBox box;
    box.setObjectName(QStringLiteral("crash.prompt"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QMessageBox::Warning);
    box.setText(UIText::l(QStringLiteral("前回、Wexly が予期せず終了しました")));
    box.setInformativeText(UIText::l(QStringLiteral(
        "報告を送ると、原因を調べて直すのに役立ちます。送るのは下の内容（アプリと OS のバージョン、落ちた所の記録）だけで、ボードやファイル、会話の中身は含みません。")));
    // The box is the parent, so the view goes with it when ask returns.
    auto* details = new QPlainTextEdit(&box);
    details->setObjectName(QStringLiteral("crash.details"));
    details->setReadOnly(true);
    details->setFixedSize(440, 160);
    details->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono = Theme::mono();
    mono.setPointSizeF(10.5);
    details->setFont(mono);
    details->setPlainText(record.appVersion + QStringLiteral(" · ") + record.osVersion + QStringLiteral("\n\n") + record.summary);
    auto* checkBox = new QCheckBox(UIText::l(QStringLiteral("今後は聞かずに送る")), &box);
    checkBox->setObjectName(QStringLiteral("crash.dontAsk"));
    box.setCheckBox(checkBox);
    // The details below the texts, across the box.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addWidget(details, grid->rowCount(), 0, 1, grid->columnCount());
    QPushButton* send = box.addButton(UIText::l(QStringLiteral("送る")), QMessageBox::AcceptRole);
    send->setObjectName(QStringLiteral("crash.send"));
    QPushButton* keep = box.addButton(UIText::l(QStringLiteral("送らない")), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("crash.dontSend"));
    box.setDefaultButton(send);
    box.exec();
    // Only a click on the send button counts as consent; leaving by the other button or Escape
    // gives send = false. The check box is read either way, so a tick together with "送らない" returns
    // {false, true}, which checkOnLaunch stores as never.
    return {box.clickedButton() == send, checkBox->isChecked()};
}

void checkOnLaunch(const QString& folder, const Ask& ask, const Send& send, bool available)
{
    const CrashReporting choice = CrashReportingChoice::current();
    const QList<CrashRecord> found = CrashReports::unseen(folder, CrashReports::processName());
    if (found.isEmpty())
        return;
    // Takes the first record as the newest, so it relies on the order unseen returns. With three
    // records found, one is handled and the other two are never offered.
    const CrashRecord newest = found.first();
    // Must come before the returns below: a crash found under never, or while sending is
    // unavailable, would otherwise come up again at a later launch.
    CrashReports::markSeen(Date::now());
    if (choice == CrashReporting::never || !available)
        return;
    if (choice == CrashReporting::always) {
        send(fields(newest));
        return;
    }
    const Answer answer = ask(newest);
    // Without the tick the stored choice stays as it is, and the next crash asks again.
    if (answer.dontAskAgain)
        CrashReportingChoice::setCurrent(answer.send ? CrashReporting::always : CrashReporting::never);
    if (answer.send)
        send(fields(newest));
}

void checkOnLaunch()
{
    // The result callback is empty on purpose of this call: the person sees no message about the
    // outcome of a launch-time send.
    checkOnLaunch(CrashReports::directory(), &ask,
                  [](const ReportSender::Fields& report) { ReportSender::send(report, [](Expected<void, QString>) {}); },
                  ReportSender::isAvailable());
}

} // namespace wexly::CrashPrompt
