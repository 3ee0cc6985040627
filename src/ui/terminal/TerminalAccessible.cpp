// SPDX-License-Identifier: GPL-3.0-or-later
// A terminal to assistive tools: a terminal whose text is the lines it shows (one line a row,
// joined by line feeds, trailing blanks cut), with the cursor's place in that text, so that a
// reader can read what the shell printed, line by line or word by word.
#include "services/terminal/TerminalScreen.h"
#include "ui/terminal/TerminalSurface.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>

#include <algorithm>

namespace wexly {

namespace {

class TerminalAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TerminalAccessible(TerminalSurface* surface) : QAccessibleWidget(surface, QAccessible::Terminal) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.readOnly = true;
        state.selectableText = true;
        return state;
    }

    using QAccessibleWidget::text;
    // The text interface: offsets count UTF-16 units of shownText().
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = surface()->shownText();
        const int from = std::clamp(startOffset, 0, int(all.size()));
        const int to = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, from, int(all.size()));
        return all.mid(from, to - from);
    }
    int characterCount() const override { return int(surface()->shownText().size()); }
    int cursorPosition() const override { return surface()->shownCursorOffset(); }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int offset) const override
    {
        const QPoint cell = surface()->shownCell(offset);
        const QSize size = surface()->cellSize();
        return QRect(surface()->mapToGlobal(QPoint(cell.x() * size.width(), cell.y() * size.height())), size);
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QSize size = surface()->cellSize();
        const QPoint local = surface()->mapFromGlobal(point);
        if (!surface()->rect().contains(local) || size.isEmpty())
            return -1;
        return surface()->shownOffset(local.y() / size.height(), local.x() / size.width());
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    TerminalSurface* surface() const { return static_cast<TerminalSurface*>(widget()); }
};

QAccessibleInterface* terminalFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(TerminalSurface::staticMetaObject.className()) && object && object->isWidgetType())
        return new TerminalAccessible(static_cast<TerminalSurface*>(object));
    return nullptr;
}

} // namespace

void TerminalSurface::installAccessible()
{
    // Before any interface of a terminal can be made: the first surface's birth.
    static const bool installed = [] {
        QAccessible::installFactory(terminalFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace wexly
