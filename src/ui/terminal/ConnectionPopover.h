// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace wexly {

class MCPActivity;
class ProjectModel;

// The popover of the connection chip: whether the board's server runs, the clients that
// connected and from where, the snippets for outside terminals and the recent calls.
class ConnectionPopover : public QFrame {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 360;
    static constexpr int shownCalls = 8;

    ConnectionPopover(ProjectModel& model, std::function<void()> openSettings, QWidget* parent = nullptr);
    ~ConnectionPopover() override;

    // The id of the row copied last: "claude", "codex" or "export".
    const std::optional<QString>& copied() const { return m_copied; }
    // A command row's copy button by id, for tests.
    QAbstractButton* copyButton(const QString& id) const;
    // Builds the contents again from the model.
    void refresh();

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void copy(const QString& id, const QString& text);
    void watchActivity();

    ProjectModel& m_model;
    std::function<void()> m_openSettings;
    QVBoxLayout* m_stack;
    QWidget* m_content = nullptr;
    std::optional<QString> m_copied;
    QPointer<MCPActivity> m_watched;
    bool m_loadingToken = false;
};

// A time of day with hours, minutes and seconds in the locale's form.
QString timeWithSeconds(const QTime& time);

} // namespace wexly
