// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records of a reply in the transcript: action rows (what the agent read, ran or changed,
// leading to it on a click and echoing it on hover), question cards (options sent as the next
// message, folding once answered) and permission cards (live while the run waits on them,
// else one answered line). A small spinner marks work in progress.
#include "domain/session/ActionRow.h"
#include "domain/session/AgentQuestion.h"
#include "domain/session/PermissionAsk.h"

#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace wexly {

class Button;
class ProjectModel;
class Spinner;

// The mark of work in progress in the transcript: the mini spinner, named "sessions.spinner".
Spinner* sessionSpinner(QWidget* parent);

class ActionRowView final : public QWidget {
    Q_OBJECT
public:
    ActionRowView(const ActionRow& row, ProjectModel& model, QWidget* parent = nullptr);
    ~ActionRowView() override;
    // Shows a new value of the row; an open output stays open.
    void setRow(const ActionRow& row);
    const ActionRow& row() const { return m_row; }
    bool showsOutput() const { return m_showsOutput; }
    Button* button() const { return m_button; }
    // What the click does: open or close the output, show the change, the nodes or the file.
    void activate();
    // A record of the reply on its own: a rule along the leading edge, the row 8 points in.
    void setLeadingRule(bool rule);

    // ---- rules
    // The last `count` non-empty lines, joined by line feeds; none without one.
    static std::optional<QString> lastLines(const QString& text, int count);
    static QString symbolName(ActionRow::Kind kind);
    // The mark at the right end for a status; empty for none.
    static QString statusMark(const std::optional<CommandStatus>& status);
    // Which tail a closed row shows under itself.
    enum class Tail { none, runningLine, failureBox };
    static Tail tail(const ActionRow& row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    std::optional<QString> echoPath() const;

    ActionRow m_row;
    ProjectModel& m_model;
    bool m_showsOutput = false;
    bool m_rule = false;
    QVBoxLayout* m_column = nullptr;
    Button* m_button = nullptr;
};

class QuestionCard final : public QWidget {
    Q_OBJECT
public:
    QuestionCard(const AgentQuestion& question, const QUuid& partID, ProjectModel& model, QWidget* parent = nullptr);
    void setQuestion(const AgentQuestion& question);
    bool isOpened() const { return m_opened; }
    void setOpened(bool opened);
    // Whether the folded summary shows.
    bool isFolded() const { return m_question.answer && !m_opened; }

private:
    void rebuild();

    AgentQuestion m_question;
    QUuid m_partID;
    ProjectModel& m_model;
    bool m_opened = false;
    QVBoxLayout* m_column = nullptr;
};

class PermissionCard final : public QWidget {
    Q_OBJECT
public:
    PermissionCard(const PermissionAsk& ask, const QUuid& partID, const QUuid& sessionID, ProjectModel& model,
                   QWidget* parent = nullptr);
    // Shows a new value of the ask, and whether the run waits on it now.
    void refresh(const PermissionAsk& ask);
    bool isLive() const { return m_live; }
    // The ask's text with control and direction characters as visible escapes.
    static QString shownText(const QString& text);
    // The answered line's symbol, short label and long label for a decision (none: never decided).
    struct Answered {
        QString symbol;
        QString shortLabel;
        QString longLabel;
    };
    static Answered answered(const std::optional<PermissionAsk::Decision>& decision);
    // Shows the items the ask names, or its change.
    void showItems();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuild();
    bool waiting() const;

    PermissionAsk m_ask;
    QUuid m_partID;
    QUuid m_sessionID;
    ProjectModel& m_model;
    bool m_live = false;
    bool m_built = false;
    QVBoxLayout* m_column = nullptr;
};

} // namespace wexly
