// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A row of a leading symbol, a text and controls after it. While the text fits on one line
// beside the controls, all stand on one line; in a narrower row the text keeps the whole
// width and wraps, and the controls go on a line of their own below it (wrapping among
// themselves when even they do not fit). A box layout would squeeze a wrapping text down to
// a column a few characters wide instead.

#include <QtWidgets/QLayout>

#include <QtCore/QList>

class QLabel;

namespace wexly {

class WrappingRow final : public QLayout {
public:
    explicit WrappingRow(QWidget* parent = nullptr);
    ~WrappingRow() override;

    // The symbol before the text, at its own size, beside the text's first line.
    void addLead(QWidget* widget);
    // The text: a word-wrapping label. `maxLines` cuts it after that many whole lines (0: none).
    void setText(QLabel* label, int maxLines = 0);
    // A control after the text, in the order added.
    void addControl(QWidget* widget);
    // Where the controls stand on their own line below the text: under its start or at the end.
    void setControlsAlignment(Qt::Alignment alignment) { m_controlsAlignment = alignment; }
    // The space between the controls' line and the text above it.
    void setLineSpacing(int spacing) { m_lineSpacing = spacing; }
    // Whether the controls stood beside the text at the last geometry.
    bool controlsBeside() const { return m_beside; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    enum class Role { lead, text, control };
    struct Entry {
        QLayoutItem* item;
        Role role;
    };
    // Places every item for a width (when `apply`), and answers the height it takes.
    int arrange(const QRect& rect, bool apply);
    int arrangeHeight(int width) const;
    int naturalTextWidth() const;
    int textHeight(int width) const;
    QList<const Entry*> entries(Role role) const;

    QList<Entry> m_entries;
    QLabel* m_text = nullptr;
    int m_maxLines = 0;
    int m_lineSpacing = 4;
    Qt::Alignment m_controlsAlignment = Qt::AlignLeft;
    bool m_beside = true;
};

} // namespace wexly
