// SPDX-License-Identifier: GPL-3.0-or-later
// The sign-in link and waiting view, the contact window's form, and the launch check of the
// crash prompt.
#include "services/account/CrashReporting.h"
#include "services/account/FakeWexlyAccount.h"
#include "services/platform/Preferences.h"
#include "ui/account/CrashPrompt.h"
#include "ui/account/IssueReportView.h"
#include "ui/account/SignInLink.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace account_views_tests {

using namespace wexly;

namespace {

// Drives the sign-in link, the report form and the crash check of a launch, finding their parts by
// object name and using fakes for the account, the preferences and the sender. The form's fixture
// keeps each sent report in `sent` and the completion callback in `pending`, so a test decides
// when a send ends and whether it failed. Two settings outlive a single view, the form's opening
// topic and the standard preferences, so the code here sets them before use and puts the
// preferences back afterwards.
template <typename T>
T* child(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// False both for a hidden widget and for one that doesn't exist. isVisibleTo ignores whether
// `parent` itself is on screen, so only hiding between the widget and `parent` counts.
bool shows(QWidget& parent, const char* name)
{
    QWidget* widget = child<QWidget>(parent, name);
    return widget && widget->isVisibleTo(&parent);
}

} // namespace

TEST(SignInLinkTest, FollowsTheAccount)
{
    FakeWexlyAccount account;
    EXPECT_FALSE(SignInLink::needed(&account));
    QWidget host;
    // Handed to `host` as its parent. `host` is declared after `account` and so is destroyed
    // first, which means the link goes while the account it follows still exists.
    auto& link = *new SignInLink(&host, std::nullopt, &account);
    host.show();
    // isVisible needs every ancestor to be shown, hence the host.show() before it; without that
    // this check would pass for the wrong reason.
    EXPECT_FALSE(link.isVisible()) << "no configuration: nothing";

    account.setServer(WexlyServer{QUrl(u"https://f.example"_qs)});
    EXPECT_TRUE(SignInLink::needed(&account));
    ASSERT_TRUE(link.isVisible());
    // This pointer is used again after the cancel and for the second sign-in, so the link has to
    // hide and show one button rather than build a new one each time.
    auto* button = child<QPushButton>(link, "account.signIn");
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_EQ(button->text(), u"サインイン"_qs);
    EXPECT_EQ(button->font(), Theme::font(12));

    button->click();
    ASSERT_TRUE(account.isSigningIn());
    auto* cancel = child<QPushButton>(link, "account.cancelSignIn");
    ASSERT_TRUE(cancel && cancel->isVisible());
    EXPECT_TRUE(shows(link, "account.reopenSignIn"));
    // The wait leads with the mini spinner, turning.
    auto* spinner = child<Spinner>(link, "account.signInSpinner");
    ASSERT_TRUE(spinner && spinner->isVisible());
    EXPECT_EQ(spinner->size(), QSize(Spinner::mini, Spinner::mini));
    EXPECT_TRUE(spinner->isTurning());
    cancel->click();
    // Lets queued updates run before the link is looked at again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(button->isVisible()) << "a cancel brings the link back, with no message";

    button->click();
    account.finishSignIn();
    QCoreApplication::processEvents();
    EXPECT_FALSE(link.isVisible()) << "signed in: nothing";
    EXPECT_FALSE(SignInLink::needed(&account));

    // The waiting view in a given font.
    SignInWaiting waiting(nullptr, Theme::font(15), &account);
    // This view is never shown; the font can be read from the button without that.
    EXPECT_EQ(child<QPushButton>(waiting, "account.cancelSignIn")->font(), Theme::font(15));
    SignInWaiting plain(nullptr, std::nullopt, &account);
    // With no font given the view falls back to the 12-point one, the same as the link's own
    // button.
    EXPECT_EQ(child<QPushButton>(plain, "account.cancelSignIn")->font(), Theme::font(12));
}

class ReportFormTest : public ::testing::Test {
protected:
    // The opening topic is static and one test sets it to `question`; resetting it here keeps the
    // tests independent of their order.
    void SetUp() override { IssueReportView::setOpeningTopic(IssueReportView::Topic::bug); }

    // Builds and shows a form, for `signedOut` when no account is given. The callbacks capture the
    // fixture, so the view must not outlive it; the tests keep it in a local.
    std::unique_ptr<IssueReportView> make(WexlyAccount* account = nullptr)
    {
        auto view = std::make_unique<IssueReportView>(
            nullptr, account ? account : &signedOut,
            [this](const ReportSender::Fields& fields, std::function<void(Expected<void, QString>)> done) {
                sent.append(fields);
                // Only the latest callback is kept. Until a test calls it, the form stays in its
                // sending state.
                pending = std::move(done);
            },
            [this] { return attachments; });
        view->show();
        return view;
    }

    // Left as constructed, with no server and no sign-in, so the form starts with an empty reply
    // address.
    FakeWexlyAccount signedOut;
    QList<ReportSender::Fields> sent;
    // Empty until the first send, so a test must see a report in `sent` before calling it.
    std::function<void(Expected<void, QString>)> pending;
    QString attachments = u"Wexly 1 (2)\nLinux X"_qs;
};

TEST_F(ReportFormTest, SendingNeedsTextAndForAQuestionAReplyAddress)
{
    auto view = make();
    auto* text = child<QPlainTextEdit>(*view, "report.text");
    auto* email = child<QLineEdit>(*view, "report.email");
    auto* send = child<QPushButton>(*view, "report.send");
    EXPECT_EQ(email->placeholderText(), u"you@example.com"_qs);
    EXPECT_TRUE(email->text().isEmpty());
    QTest::keyClicks(text, u"  "_qs);
    // A plain Return types a line break into the text; sending from the keyboard takes
    // Ctrl+Return.
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FALSE(send->isEnabled()) << "blanks and line breaks only";
    QTest::keyClicks(text, u"x"_qs);
    EXPECT_TRUE(send->isEnabled());

    child<QPushButton>(*view, "report.topic.question")->click();
    EXPECT_EQ(view->topic(), IssueReportView::Topic::question);
    EXPECT_FALSE(send->isEnabled()) << "a question without an address";
    QTest::keyClicks(email, u"   "_qs);
    EXPECT_FALSE(send->isEnabled());
    // The blanks around the address don't block sending; they are trimmed when the fields are
    // built.
    email->setText(u"  me@example.com  "_qs);
    EXPECT_TRUE(send->isEnabled());
    // The same blank address that blocked the question is put back after the switch, so only the
    // topic can explain the different outcome.
    child<QPushButton>(*view, "report.topic.bug")->click();
    email->setText(u"   "_qs);
    EXPECT_TRUE(send->isEnabled()) << "a bug report may go without an address";
}

TEST_F(ReportFormTest, WhatIsSentAndWhatIsCopied)
{
    auto view = make();
    QCoreApplication::processEvents(); // the attachments arrive once shown
    auto* text = child<QPlainTextEdit>(*view, "report.text");
    auto* email = child<QLineEdit>(*view, "report.email");
    text->setPlainText(u" broken \n"_qs);
    email->setText(u"  me@example.com "_qs);
    child<QPushButton>(*view, "report.copy")->click();
    // The copy is the text as typed, an empty line, the address line with its blanks kept, another
    // empty line, then the attachments. The fields below carry the same address trimmed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u" broken \n\n\n返信先：  me@example.com \n\n"_qs + attachments);
    const ReportSender::Fields fields = view->fields();
    EXPECT_EQ(fields.value(u"kind"_qs), u"issue"_qs);
    EXPECT_EQ(fields.value(u"topic"_qs), u"bug"_qs);
    // Only the address is trimmed; the description keeps its leading blank and its line break.
    EXPECT_EQ(fields.value(u"description"_qs), u" broken \n"_qs);
    EXPECT_EQ(fields.value(u"email"_qs), u"me@example.com"_qs);
    EXPECT_EQ(fields.value(u"attachments"_qs), attachments);
    EXPECT_TRUE(fields.value(u"osVersion"_qs).startsWith(u"Linux "_qs));

    // Without the attachment: no field, no part, no disclosure.
    child<QCheckBox>(*view, "report.attach")->setChecked(false);
    EXPECT_FALSE(view->fields().contains(u"attachments"_qs));
    EXPECT_FALSE(shows(*view, "report.details"));
    // The second line of the fixture's attachments stands for the whole block.
    EXPECT_FALSE(view->fullText().contains(u"Linux X"_qs));
    // Blank address: no field, though the copy keeps it as typed.
    email->setText(u"  "_qs);
    EXPECT_FALSE(view->fields().contains(u"email"_qs));
    // With the attachments off, the address line is the last part of the copy, so its two blanks
    // end the text.
    EXPECT_TRUE(view->fullText().endsWith(u"返信先：  "_qs));
}

TEST_F(ReportFormTest, SendingFailingAndTheThanks)
{
    auto view = make();
    child<QPlainTextEdit>(*view, "report.text")->setPlainText(u"hello"_qs);
    auto* send = child<QPushButton>(*view, "report.send");
    QTest::keyClick(child<QPlainTextEdit>(*view, "report.text"), Qt::Key_Return, Qt::ControlModifier);
    // No events are processed in between, so the key press must reach the sender directly. The
    // size check also guarantees that `pending` is set before it is called.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(send->text(), u"送っています…"_qs);
    EXPECT_FALSE(send->isEnabled());
    pending(unexpected(u"送れませんでした（500）"_qs));
    EXPECT_TRUE(shows(*view, "report.error"));
    EXPECT_EQ(child<QLabel>(*view, "report.error")->text(), u"送れませんでした（500）"_qs);
    EXPECT_EQ(child<QPlainTextEdit>(*view, "report.text")->toPlainText(), u"hello"_qs) << "nothing entered is lost";
    // click() does nothing on a disabled button, so this also relies on the failure having enabled
    // sending again.
    send->click();
    EXPECT_FALSE(shows(*view, "report.error")) << "the next send clears the error first";
    // An empty Expected<void> is the success value.
    pending({});
    EXPECT_TRUE(shows(*view, "report.sent"));
    EXPECT_EQ(child<QLabel>(*view, "report.sent")->text(), u"✓ 送りました。ありがとうございます。"_qs);
    bool closed = false;
    QObject::connect(view.get(), &IssueReportView::closeRequested, [&] { closed = true; });
    // The key goes to the view itself and not to the text field, where Return would be typing.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_TRUE(closed) << "Return closes once sent";
}

TEST_F(ReportFormTest, OpeningTopicAndTheSignedInAddress)
{
    // Must come before make(), because the form takes its topic when it opens.
    IssueReportView::setOpeningTopic(IssueReportView::Topic::question);
    FakeWexlyAccount account;
    account.setServer(WexlyServer{QUrl(u"https://f.example"_qs)});
    account.setSignedIn(true);
    auto view = make(&account);
    EXPECT_EQ(view->topic(), IssueReportView::Topic::question);
    EXPECT_EQ(child<QLineEdit>(*view, "report.email")->text(), u"person@example.com"_qs);
    const QList<QLabel*> labels = view->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == u"返信先"_qs; }));
    bool closed = false;
    QObject::connect(view.get(), &IssueReportView::closeRequested, [&] { closed = true; });
    // Sent to the text field, so Escape has to close the window even while the user is typing.
    QTest::keyClick(child<QPlainTextEdit>(*view, "report.text"), Qt::Key_Escape);
    EXPECT_TRUE(closed);
}

TEST(CrashPromptTest, TheLaunchCheckByTheChoice)
{
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    // Declared after `preferences`, so it runs first and the standard pointer is cleared before
    // the object it points to is gone.
    const auto restore = qScopeGuard([] { Preferences::setStandard(nullptr); });
    // One launch: the stored choice and whether sending is available, what the user answers, then
    // the expected counts and the choice left behind. `answer` matters only in rows where the
    // prompt is asked.
    struct Row {
        CrashReporting choice;
        bool available;
        CrashPrompt::Answer answer;
        int asked;
        int sent;
        CrashReporting after;
    };
    // The first flag of an answer sends the report, the second remembers it as the choice. So
    // {false, true} sends nothing and turns `ask` into `never`, while {true, true} sends once and
    // turns it into `always`. With sending unavailable the user isn't asked and the choice stays
    // `ask`.
    const Row rows[] = {
        {CrashReporting::never, true, {}, 0, 0, CrashReporting::never},
        {CrashReporting::ask, false, {}, 0, 0, CrashReporting::ask},
        {CrashReporting::always, true, {}, 0, 1, CrashReporting::always},
        {CrashReporting::ask, true, {true, false}, 1, 1, CrashReporting::ask},
        {CrashReporting::ask, true, {false, true}, 1, 0, CrashReporting::never},
        {CrashReporting::ask, true, {true, true}, 1, 1, CrashReporting::always},
    };
    for (const Row& row : rows) {
        // The preferences are shared by all rows and the file names repeat, so without this the
        // later rows would find their reports already seen.
        preferences.removeObject(u"crash.lastSeen"_qs);
        CrashReportingChoice::setCurrent(row.choice);
        QTemporaryDir folder;
        // Two reports wait in each row, yet no row expects more than one prompt or one send: a
        // launch deals with a single report.
        for (const char* name : {"-1.ips", "-2.ips"}) {
            QFile file(folder.filePath(CrashReports::processName() + QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // A report is two JSON documents, one per line: a header, then the body whose signal
            // becomes the summary checked below.
            file.write(R"({"app_version":"1"})" "\n" R"({"exception":{"signal":"SIGSEGV"}})");
        }
        int asked = 0;
        QList<ReportSender::Fields> sent;
        // Captures by reference, so the second run sees the same folder and adds to the same
        // counters.
        const auto check = [&] {
            CrashPrompt::checkOnLaunch(
                folder.path(), [&](const CrashRecord&) { ++asked; return row.answer; },
                [&](const ReportSender::Fields& fields) { sent.append(fields); }, row.available);
        };
        check();
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(sent.size(), row.sent);
        EXPECT_EQ(CrashReportingChoice::current(), row.after);
        // Rows that send nothing have no first element to read.
        if (!sent.isEmpty()) {
            EXPECT_EQ(sent[0].value(u"kind"_qs), u"crash"_qs);
            EXPECT_EQ(sent[0].value(u"summary"_qs), u"SIGSEGV"_qs);
        }
        // Both were seen: the next launch offers nothing.
        check();
        // The counters run on from the first check, so equal numbers mean that the second one
        // added nothing.
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(sent.size(), row.sent);
    }
}

} // namespace account_views_tests
