// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/account/ReportSender.h"

#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace wexly {

class WexlyAccount;

// The contact window's content: a bug report or a question, with an optional reply address
// and, when wished, the versions and this process's recent log, sent as one "issue" report.
class IssueReportView final : public QWidget {
    Q_OBJECT
public:
    enum class Topic { bug, question };
    static QString toString(Topic topic);

    // The topic the next form opens on ("お問い合わせ…" sets question, "不具合を報告…" bug).
    static void setOpeningTopic(Topic topic);
    static Topic openingTopic();

    using Sender = std::function<void(const ReportSender::Fields&, std::function<void(Expected<void, QString>)>)>;
    using Collector = std::function<QString()>;
    // `sender` and `collector` default to the application's report sender and attachments.
    explicit IssueReportView(QWidget* parent = nullptr, WexlyAccount* account = nullptr, Sender sender = {},
                             Collector collector = {});

    // What "内容をコピー" puts on the clipboard, and what is sent.
    QString fullText() const;
    ReportSender::Fields fields() const;
    bool canSend() const;
    Topic topic() const { return m_topic; }

signals:
    // "閉じる" or "キャンセル": the window goes.
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setTopic(Topic topic);
    void refresh();
    void send();

    Sender m_sender;
    Collector m_collector;
    Topic m_topic;
    QString m_attachments;
    bool m_collected = false;
    bool m_sending = false;
    bool m_sent = false;
    QString m_error;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_hint = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_replyLabel = nullptr;
    QLineEdit* m_email = nullptr;
    QCheckBox* m_attach = nullptr;
    QToolButton* m_details = nullptr;
    QPlainTextEdit* m_detailsText = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_close = nullptr;
    QButtonGroup* m_topics = nullptr;
};

} // namespace wexly
