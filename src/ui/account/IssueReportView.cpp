// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/account/IssueReportView.h"

#include "services/account/ReportAttachments.h"
#include "services/account/WexlyAccount.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

// Builds the contact form and takes it from typing to a finished report. Changes end in refresh,
// which derives the visible page, the button states and the height from the inputs and from
// m_sending, m_sent and m_error. The send method passes the fields to the injected sender, whose
// callback moves those flags on; success is final, as nothing here resets m_sent. The attached
// text is collected once, after the first show, and feeds the preview, the clipboard and the
// report. A process-wide topic, set beforehand, decides how each new form opens.
IssueReportView::Topic& opening()
{
    static IssueReportView::Topic topic = IssueReportView::Topic::bug;
    return topic;
}

// Spaces and tabs only: a reply address keeps its line breaks out of the trim.
QString trimmedBlanks(const QString& text)
{
    // Walks in from both ends and cuts once. For "  me " start stops at 2 and end at 4, so mid(2,
    // 2) gives "me"; for blanks alone the two meet and the result is empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

QLabel* label(const QString& text, double size, const ThemeColor& colour, QWidget* parent)
{
    auto* shown = new QLabel(text, parent);
    // Plain text keeps characters such as < literal, which matters for the error label, whose text
    // comes from the sender's result.
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    shown->setFont(Theme::font(size));
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(colour, parent));
    shown->setPalette(palette);
    return shown;
}

QString hint(IssueReportView::Topic topic)
{
    return UIText::l(topic == IssueReportView::Topic::bug
                         ? QStringLiteral("何をしたら、何が起きましたか？ 期待していたことも書いてください。")
                         : QStringLiteral("聞きたいこと・あったらいいと思うことを書いてください。"));
}

QString replyLabel(IssueReportView::Topic topic)
{
    return UIText::l(topic == IssueReportView::Topic::bug ? QStringLiteral("返信先（任意）") : QStringLiteral("返信先"));
}

} // namespace

QString IssueReportView::toString(Topic topic)
{
    // These strings are both the report's topic value and the ending of the segments' object
    // names, so a change here reaches both.
    return topic == Topic::bug ? QStringLiteral("bug") : QStringLiteral("question");
}

void IssueReportView::setOpeningTopic(Topic topic)
{
    // Affects forms made afterwards only: the constructor copies the value into m_topic, and an
    // open form keeps its own.
    opening() = topic;
}

IssueReportView::Topic IssueReportView::openingTopic()
{
    return opening();
}

IssueReportView::IssueReportView(QWidget* parent, WexlyAccount* account, Sender sender, Collector collector)
    : QWidget(parent), m_sender(std::move(sender)), m_collector(std::move(collector)), m_topic(opening())
{
    setObjectName(QStringLiteral("report.form"));
    // An empty std::function throws when called, and send calls m_sender without a test, so the
    // default has to be in place from here on. The same goes for m_collector.
    if (!m_sender)
        m_sender = [](const ReportSender::Fields& fields, std::function<void(Expected<void, QString>)> done) {
            ReportSender::send(fields, std::move(done));
        };
    if (!m_collector)
        m_collector = [] { return ReportAttachments::collect(); };
    if (!account)
        account = WexlyAccount::shared();

    // The width stays fixed; refresh changes the height alone.
    setFixedWidth(520);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::resolve(Theme::panel(), this));
    setPalette(background);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(22, 22, 22, 22);
    outer->setSpacing(14);
    auto* heading = new QLabel(UIText::l(QStringLiteral("お問い合わせ")), this);
    heading->setFont(Theme::font(17, QFont::DemiBold));
    outer->addWidget(heading);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    // The form.
    auto* form = new QWidget(m_pages);
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(14);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_topics = new QButtonGroup(this);
    for (const Topic topic : {Topic::bug, Topic::question}) {
        auto* segment = new QPushButton(UIText::l(topic == Topic::bug ? QStringLiteral("不具合") : QStringLiteral("質問・ご要望")), form);
        segment->setObjectName(QStringLiteral("report.topic.") + toString(topic));
        segment->setCheckable(true);
        // In a dialog an auto-default button with focus takes Enter for itself; switching this off
        // leaves Enter to the send button.
        segment->setAutoDefault(false);
        segment->setChecked(topic == m_topic);
        // The button's id is the enum value, which the idClicked handler casts back to a Topic.
        m_topics->addButton(segment, int(topic));
        segments->addWidget(segment);
    }
    segments->addStretch(1);
    // idClicked comes from a click, not from setChecked, so setting up the checked segment above
    // does not run setTopic.
    connect(m_topics, &QButtonGroup::idClicked, this, [this](int id) { setTopic(Topic(id)); });
    tabStopsAtChecked(m_topics);
    rows->addLayout(segments);
    m_hint = label(hint(m_topic), 12, Theme::text2(), form);
    rows->addWidget(m_hint);
    m_text = new QPlainTextEdit(form);
    m_text->setObjectName(QStringLiteral("report.text"));
    m_text->setAccessibleName(UIText::l(QStringLiteral("内容")));
    m_text->setFont(Theme::font(13));
    m_text->setMinimumHeight(140);
    // Tab moves on to the next field instead of typing a tab character, so the form can be filled
    // in by keyboard.
    m_text->setTabChangesFocus(true);
    connect(m_text, &QPlainTextEdit::textChanged, this, &IssueReportView::refresh);
    rows->addWidget(m_text);
    auto* reply = new QHBoxLayout;
    reply->setSpacing(8);
    m_replyLabel = label(replyLabel(m_topic), 12, Theme::text2(), form);
    m_replyLabel->setWordWrap(false);
    reply->addWidget(m_replyLabel);
    m_email = new QLineEdit(form);
    m_email->setObjectName(QStringLiteral("report.email"));
    m_email->setPlaceholderText(QStringLiteral("you@example.com"));
    if (account && account->isSignedIn())
        if (const std::optional<WexlyAccount::User> user = account->user(); user && user->email)
            m_email->setText(*user->email);
    // Connected after the address is filled in: refresh uses widgets made further down, such as
    // m_attach, which are still null at this point.
    connect(m_email, &QLineEdit::textChanged, this, &IssueReportView::refresh);
    connect(m_email, &QLineEdit::returnPressed, this, [this] {
        // Return in the field does not pass through the send button, so its disabled state would
        // not stop it. canSend is false while a send runs, so a repeated Return starts no second
        // one.
        if (canSend())
            send();
    });
    reply->addWidget(m_email, 1);
    rows->addLayout(reply);
    m_attach = new QCheckBox(UIText::l(QStringLiteral("バージョンと最近の記録を添える（ボードやファイル、会話の中身は含みません）")), form);
    m_attach->setObjectName(QStringLiteral("report.attach"));
    m_attach->setFont(Theme::font(12));
    m_attach->setChecked(true);
    // Connected after setChecked(true) for the same reason: a toggle now would reach m_details and
    // m_detailsText before they exist.
    connect(m_attach, &QCheckBox::toggled, this, &IssueReportView::refresh);
    rows->addWidget(m_attach);
    m_details = new QToolButton(form);
    m_details->setObjectName(QStringLiteral("report.details"));
    m_details->setText(UIText::l(QStringLiteral("送る内容を見る")));
    m_details->setFont(Theme::font(12));
    m_details->setCheckable(true);
    m_details->setAutoRaise(true);
    m_details->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_details->setArrowType(Qt::RightArrow);
    connect(m_details, &QToolButton::toggled, this, &IssueReportView::refresh);
    rows->addWidget(m_details);
    m_detailsText = new QPlainTextEdit(form);
    m_detailsText->setObjectName(QStringLiteral("report.detailsText"));
    m_detailsText->setReadOnly(true);
    m_detailsText->setFixedHeight(120);
    QFont mono = Theme::mono();
    mono.setPointSizeF(10.5);
    m_detailsText->setFont(mono);
    m_detailsText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    rows->addWidget(m_detailsText);
    m_errorLabel = label(QString(), 11.5, Theme::waiting(), form);
    m_errorLabel->setObjectName(QStringLiteral("report.error"));
    rows->addWidget(m_errorLabel);
    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(UIText::l(QStringLiteral("内容をコピー")), form);
    copy->setObjectName(QStringLiteral("report.copy"));
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(fullText()); });
    buttons->addWidget(copy);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(UIText::l(QStringLiteral("キャンセル")), form);
    cancel->setObjectName(QStringLiteral("report.cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &IssueReportView::closeRequested);
    buttons->addWidget(cancel);
    m_send = new QPushButton(form);
    m_send->setObjectName(QStringLiteral("report.send"));
    m_send->setDefault(true);
    connect(m_send, &QPushButton::clicked, this, [this] {
        if (canSend())
            send();
    });
    buttons->addWidget(m_send);
    rows->addLayout(buttons);
    m_pages->addWidget(form);

    // After a send the service took.
    auto* done = new QWidget(m_pages);
    auto* doneRows = new QVBoxLayout(done);
    doneRows->setContentsMargins(0, 0, 0, 0);
    doneRows->setSpacing(14);
    auto* thanks = label(QStringLiteral("✓ ") + UIText::l(QStringLiteral("送りました。ありがとうございます。")), 13, Theme::done(), done);
    thanks->setObjectName(QStringLiteral("report.sent"));
    doneRows->addWidget(thanks);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    m_close = new QPushButton(UIText::l(QStringLiteral("閉じる")), done);
    m_close->setObjectName(QStringLiteral("report.close"));
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &IssueReportView::closeRequested);
    closeRow->addWidget(m_close);
    doneRows->addLayout(closeRow);
    m_pages->addWidget(done);

    // The first refresh has to wait until both pages are complete, since it touches nearly all
    // their widgets. It also gives the send button its text, which was left out above.
    refresh();
}

void IssueReportView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes each time the view is shown again. The flag is set before the timer is
    // queued, so a second show cannot start another collection.
    if (m_collected)
        return;
    m_collected = true;
    m_text->setFocus();
    // Once the window shows, not while it is being made.
    QTimer::singleShot(0, this, [this] {
        // With this as the timer's context, the call is dropped if the view is destroyed first.
        // Until it runs m_attachments is empty; the refresh then fills the preview.
        m_attachments = m_collector();
        refresh();
    });
}

void IssueReportView::keyPressEvent(QKeyEvent* event)
{
    // Keys arrive here when the focused child has not used them up; a plain Enter in the text
    // editor is a new line there.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    // Checked before the sending branch, which would swallow Enter after a successful send because
    // canSend is false by then.
    if (enter && m_sent) {
        emit closeRequested();
        return;
    }
    // Ctrl+Enter sends even from the text editor, plain Enter only while the focus is elsewhere.
    // The return below applies also when nothing can be sent, so the key goes no further up to the
    // parent.
    if (enter && (event->modifiers() & Qt::ControlModifier || !m_text->hasFocus())) {
        if (canSend())
            send();
        return;
    }
    QWidget::keyPressEvent(event);
}

void IssueReportView::setTopic(Topic topic)
{
    m_topic = topic;
    m_hint->setText(hint(topic));
    m_replyLabel->setText(replyLabel(topic));
    // Needed because the topic changes what canSend asks for: a bug with no address can be sent,
    // but after a switch to question the button turns off. Typed text and address are kept.
    refresh();
}

bool IssueReportView::canSend() const
{
    // A text of spaces and line breaks alone counts as empty. After a success m_sent keeps this
    // false for good.
    if (m_sending || m_sent || m_text->toPlainText().trimmed().isEmpty())
        return false;
    // A question needs a reply address, a bug does not: with only blanks in the address field, a
    // bug passes and a question fails.
    return m_topic == Topic::bug || !trimmedBlanks(m_email->text()).isEmpty();
}

QString IssueReportView::fullText() const
{
    QString text = m_text->toPlainText();
    // Each optional part brings its own blank line before it, so leaving one out leaves no gap.
    if (!m_email->text().isEmpty())
        text += QStringLiteral("\n\n") + UIText::l(QStringLiteral("返信先：")) + m_email->text();
    if (m_attach->isChecked())
        text += QStringLiteral("\n\n") + m_attachments;
    return text;
}

ReportSender::Fields IssueReportView::fields() const
{
    ReportSender::Fields fields{
        {QStringLiteral("kind"), QStringLiteral("issue")},
        {QStringLiteral("topic"), toString(m_topic)},
        {QStringLiteral("appVersion"), ReportSender::appVersion()},
        {QStringLiteral("osVersion"), ReportSender::osVersion()},
        {QStringLiteral("description"), m_text->toPlainText()},
    };
    // A blank address leaves the key out altogether instead of sending an empty value. The
    // attachments key depends on the check box alone.
    if (const QString email = trimmedBlanks(m_email->text()); !email.isEmpty())
        fields.insert(QStringLiteral("email"), email);
    if (m_attach->isChecked())
        fields.insert(QStringLiteral("attachments"), m_attachments);
    return fields;
}

void IssueReportView::send()
{
    // The old error goes and m_sending is set before the sender is called. A sender that answers
    // at once would otherwise have its m_sending = false overwritten, and the form would stay
    // locked.
    m_error.clear();
    m_sending = true;
    refresh();
    // The answer may come after the window is gone; the QPointer is null by then and the callback
    // stops.
    QPointer<IssueReportView> self(this);
    m_sender(fields(), [self](Expected<void, QString> result) {
        if (!self)
            return;
        if (result)
            self->m_sent = true;
        else
            self->m_error = result.error();
        // Cleared for both outcomes and before refresh, which reads it. After a failure the text
        // is still there and the button is enabled again for another try.
        self->m_sending = false;
        self->refresh();
        // Comes after refresh, which has brought the page holding this button to the front.
        if (self->m_sent)
            self->m_close->setFocus();
    });
}

void IssueReportView::refresh()
{
    // The indices follow the order of addWidget in the constructor: 0 is the form, 1 the thanks.
    m_pages->setCurrentIndex(m_sent ? 1 : 0);
    m_details->setVisible(m_attach->isChecked());
    m_details->setArrowType(m_details->isChecked() ? Qt::DownArrow : Qt::RightArrow);
    // Unticking the attachment hides the preview but leaves the toggle as it was, so ticking again
    // brings an open preview back.
    m_detailsText->setVisible(m_attach->isChecked() && m_details->isChecked());
    // setPlainText resets the scroll position and selection, and refresh runs at each typed
    // character, so the text is replaced only when it differs.
    if (m_detailsText->toPlainText() != m_attachments)
        m_detailsText->setPlainText(m_attachments);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_send->setText(UIText::l(m_sending ? QStringLiteral("送っています…") : QStringLiteral("送る")));
    m_send->setEnabled(canSend());
    // A stacked widget asks for room for its largest page. Fixing the height to the current page
    // lets the window shrink for the short thanks page; this comes last because the visibility set
    // above decides the hint.
    m_pages->setFixedHeight(m_pages->currentWidget()->sizeHint().height());
    adjustSize();
}

} // namespace wexly
