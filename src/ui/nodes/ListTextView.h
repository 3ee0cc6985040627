// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The in-place text view that edits list text: each paragraph keeps its level (0 to 6) as a
// block property instead of leading tabs, Tab, Shift+Tab and Backspace at an item's start
// change levels, and the markers are painted beside the paragraphs. Without a list style it
// behaves as a plain BoardEditorTextView.

#include "domain/content/TextList.h"
#include "ui/nodes/BoardEditorTextView.h"

#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

namespace wexly {

class ListTextView : public BoardEditorTextView {
    Q_OBJECT

public:
    // The block property that holds a paragraph's level.
    static constexpr int levelProperty = 0x100000 + 1;

    explicit ListTextView(QWidget* parent = nullptr);

    const std::optional<TextListStyle>& listStyle() const { return m_list; }
    void setListStyle(const std::optional<TextListStyle>& style) { m_list = style; }
    void setMarkerFont(const QFont& font) { m_markerFont = font; }
    void setMarkerColor(const QColor& color) { m_markerColor = color; }

    // The text as reported: the plain string, or in list mode the paragraphs written back
    // as list text with their levels as tabs.
    QString listText() const;
    // Each paragraph's level, in order.
    QList<int> levels() const;
    // Changes the levels of the selected paragraphs by a step, clamped to 0…6.
    void shiftLevel(int step);
    // The level a new paragraph of typed text takes.
    int typingLevel() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    std::optional<TextListStyle> m_list;
    QFont m_markerFont;
    QColor m_markerColor;
};

} // namespace wexly
