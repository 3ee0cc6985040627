// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A titled group of settings rows on a rounded card, with an optional footer.

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace wexly {

class SettingsSection : public QWidget {
    Q_OBJECT
public:
    // Title and footer are interface texts, looked up here.
    SettingsSection(const std::optional<QString>& title, QWidget* badge, const std::optional<QString>& footer,
                    QWidget* parent = nullptr);

    void addRow(QWidget* row);
    QWidget* card() const { return m_card; }
    QLabel* footerLabel() const { return m_footer; }

private:
    QWidget* m_card;
    QVBoxLayout* m_rows;
    QLabel* m_footer = nullptr;
};

} // namespace wexly
