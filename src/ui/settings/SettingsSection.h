// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A titled card of settings rows with hairlines between them and an optional footer.

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace wexly {

class SettingsSection : public QWidget {
    Q_OBJECT
public:
    // Title and footer are interface texts, looked up here. No header row without title and badge.
    SettingsSection(const std::optional<QString>& title, QWidget* badge, const std::optional<QString>& footer,
                    QWidget* parent = nullptr);

    // A row after the others; a hairline goes between shown rows, never before the first.
    void addRow(QWidget* row);
    // Replaces the footer (nothing: none), looked up as an interface text.
    void setFooter(const std::optional<QString>& footer);

    QWidget* card() const { return m_card; }
    QLabel* titleLabel() const { return m_title; }
    QWidget* header() const { return m_header; }
    QLabel* footerLabel() const { return m_footer; }
    // The hairlines now shown between rows.
    int hairlineCount() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeHairlines();

    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_card;
    QVBoxLayout* m_rows;
    QLabel* m_footer = nullptr;
    QList<QWidget*> m_rowWidgets;
    QList<QWidget*> m_hairlines; // one before each row
};

} // namespace wexly
