// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One row of the settings window: a title, an optional detail line, an optional storage tag
// and a trailing control.

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace wexly {

// Where a setting is kept.
enum class SettingsStorage { repository, thisMac };

class SettingsRow : public QWidget {
    Q_OBJECT
public:
    // Title and detail are interface texts, looked up here.
    SettingsRow(const QString& title, const std::optional<QString>& detail,
                std::optional<SettingsStorage> storage, QWidget* control, QWidget* parent = nullptr);

    void setDetail(const std::optional<QString>& detail);
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    QWidget* control() const { return m_control; }

private:
    QLabel* m_title;
    QLabel* m_detail;
    QWidget* m_control;
};

} // namespace wexly
