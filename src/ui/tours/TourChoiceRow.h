// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One row of the launcher's lists: a symbol in an 18-point slot, a title, a flexible gap and
// a detail, 30 points high and 8 in from each side, on the hover highlight. A disabled row
// draws in the faintest text colour and takes no clicks. Texts are shown as given.

#include "domain/content/ThemeColor.h"

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <optional>

namespace wexly {

class TourChoiceRow final : public QAbstractButton {
    Q_OBJECT
public:
    TourChoiceRow(QString symbol, QString title, std::optional<QString> detail, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const QString& title() const { return m_title; }
    const std::optional<QString>& detail() const { return m_detail; }
    void setSymbol(const QString& symbol, const ThemeColor& color);
    void setDetail(const std::optional<QString>& detail);
    void setDetailSize(double size) { m_detailSize = size; update(); }
    // A trailing "chevron.right" (the voice row).
    void setChevron(bool chevron) { m_chevron = chevron; update(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {60, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_symbol;
    std::optional<ThemeColor> m_symbolColor;
    QString m_title;
    std::optional<QString> m_detail;
    double m_detailSize = 11;
    bool m_chevron = false;
    bool m_hovered = false;
};

// Plain text in a theme colour, resolved for the appearance it is drawn in.
class TourLabel final : public QLabel {
    Q_OBJECT
public:
    TourLabel(const QString& text, double size, QFont::Weight weight, ThemeColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_color;
};

// A one-point line in the line colour.
class TourDivider final : public QWidget {
    Q_OBJECT
public:
    explicit TourDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace wexly
