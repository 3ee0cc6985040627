// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The general page's last row: how updates are looked for, the check or restart button, the
// two automatic switches, and under them the latest check's status and date.

#include "domain/core/Date.h"

#include <QtWidgets/QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace wexly {

class AppUpdater;
class SettingsRow;

// The status of the latest check and when it ended; nothing at all (no space either) when
// both are absent.
class UpdateStatusLines : public QWidget {
    Q_OBJECT
public:
    explicit UpdateStatusLines(QWidget* parent = nullptr);
    void present(const std::optional<QString>& status, const std::optional<Date>& lastChecked);
    QLabel* statusLabel() const { return m_status; }
    QLabel* dateLabel() const { return m_date; }
    // "最終確認：" and the date in the locale's short date and time.
    static QString lastCheckedText(const Date& date);

private:
    QLabel* m_status;
    QLabel* m_date;
};

class UpdateRow : public QWidget {
    Q_OBJECT
public:
    explicit UpdateRow(AppUpdater& updater, QWidget* parent = nullptr);

    // The row's detail line for the two switches.
    static QString detail(bool automaticallyChecks, bool automaticallyDownloads);

    SettingsRow* row() const { return m_row; }
    QPushButton* actionButton() const { return m_action; }
    QCheckBox* checksSwitch() const { return m_checks; }
    QCheckBox* downloadsSwitch() const { return m_downloads; }
    UpdateStatusLines* statusLines() const { return m_lines; }

private:
    void refresh();

    AppUpdater& m_updater;
    SettingsRow* m_row;
    QPushButton* m_action;
    QCheckBox* m_checks;
    QCheckBox* m_downloads;
    UpdateStatusLines* m_lines;
};

} // namespace wexly
