// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One settings page: its title, an optional lead sentence and its sections, in a column at
// most 680 wide against the left edge. It does not scroll by itself.

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace wexly {

class SettingsPageScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumColumnWidth = 680;

    // The title is shown as given; the lead is an interface text.
    SettingsPageScaffold(const QString& title, const std::optional<QString>& lead, QWidget* parent = nullptr);

    // A section (or any content) after the others, 22 below the one before.
    void addContent(QWidget* content);
    QLabel* titleLabel() const { return m_title; }
    QLabel* leadLabel() const { return m_lead; }
    QWidget* column() const { return m_column; }

private:
    QWidget* m_column;
    QLabel* m_title;
    QLabel* m_lead = nullptr;
    QVBoxLayout* m_content;
};

} // namespace wexly
