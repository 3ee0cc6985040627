// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sidebar's list rows, painted: `NavRow` for files, folders and boards, `SectionRow` for
// section headers. Owners hand plain values; the list paints only the rows in view.
#include "domain/content/ThemeColor.h"
#include "models/navigator/FileTreeModel.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace wexly {

struct NavRow {
    int depth = 1;
    QString symbol;
    QString title;
    std::optional<QString> fileName;
    bool isSelected = false;
    bool expandable = false;
    bool expanded = false;
    // The chevron's share of its turn while the folder opens (0 closed, 1 open); `expanded`
    // decides without it.
    std::optional<double> turn;
    std::optional<FileTreeModel::DropBlock> dropBlock;
    std::optional<QString> subtitle;
    // Paints the marks right-aligned in the box it is given; returns the width it took.
    std::function<double(QPainter&, const QRectF&, bool dark)> trailing;
    std::optional<ThemeColor> titleColor;
    bool echoed = false;

    static constexpr double height = 24;
    static constexpr double spacing = 1;
    static constexpr double outerPadding = 6;
    static double leadingPadding(int depth) { return depth * 12.0 + 6.0; }

    // `rect` is the row's full width; the fills sit outerPadding inside it.
    void paint(QPainter& painter, const QRectF& rect, bool dark, bool hovered) const;
};

struct SectionRow {
    QString title;
    bool expanded = true;
    bool collapsible = false;
    std::optional<double> turn; // as NavRow's

    static constexpr double height = 26;
    static constexpr double topPadding = 6;
    void paint(QPainter& painter, const QRectF& rect, bool dark, bool hovered) const;
};

// A name as the row shows it: one line of plain text, control characters and the marks that
// reorder text shown as the replacement glyph.
QString shownName(const QString& name);

} // namespace wexly
