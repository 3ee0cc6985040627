// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/Breadcrumb.h"

#include "models/navigator/FileTreeModel.h"
#include "models/project/WindowLayout.h"
#include "ui/design/Theme.h"
#include "ui/editor/EditorTitles.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace wexly {

namespace {

// A segment that gives up width when the row is short of it, its name cut in the middle with
// "…" rather than clipped.
class Segment final : public QPushButton {
public:
    Segment(const QString& text, const QColor& ink, QWidget* parent) : QPushButton(text, parent), m_ink(ink) {}
    // The preferred width is the whole name plus two pixels. The row gives each segment that much
    // while there is room and shrinks it towards minimumSizeHint() when there is not.
    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(text()) + 2, fontMetrics().height()};
    }
    QSize minimumSizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2, fontMetrics().height()};
    }
    // Cut for the present width at each call, so drawnSegments() reports the same string that
    // paintEvent() draws.
    QString shown() const { return fontMetrics().elidedText(text(), Qt::ElideMiddle, width()); }

protected:
    // The base class is not called, so no button frame, pressed look or focus mark is drawn, only
    // the name.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(m_ink);
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown());
    }

private:
    QColor m_ink;
};

} // namespace

// The tree and the layout are kept by reference and must outlive this widget. The row stays empty
// until the first setPath().
Breadcrumb::Breadcrumb(FileTreeModel& tree, WindowLayout& layout, const QString& root, QWidget* parent)
    : QWidget(parent), m_tree(tree), m_layout(layout), m_root(root)
{
    setObjectName(QStringLiteral("editor.breadcrumb"));
    setFixedHeight(26);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(12, 0, 0, 0);
    m_row->setSpacing(5);
}

void Breadcrumb::setPath(const QString& path)
{
    // The count lets the first call through even for an empty path, which equals the initial
    // m_path. After that the row holds at least its stretch.
    if (path == m_path && m_row->count() > 0)
        return;
    m_path = path;
    // Deleting a layout item does not delete its widget, so the widget goes first. The stretch has
    // none, and deleting null does nothing.
    while (QLayoutItem* item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList segments = EditorTitles::segments(path);
    for (int i = 0; i < segments.size(); ++i) {
        const bool last = i == segments.size() - 1;
        if (i > 0) {
            auto* chevron = new QLabel(QStringLiteral("›"), this);
            chevron->setFont(Theme::font(9, QFont::Bold));
            QPalette palette = chevron->palette();
            palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), this));
            chevron->setPalette(palette);
            m_row->addWidget(chevron);
        }
        auto* button = new Segment(EditorTitles::plain(segments[i]), Theme::resolve(last ? Theme::text() : Theme::text2(), this),
                                   this);
        button->setObjectName(QStringLiteral("editor.breadcrumb.segment"));
        button->setFlat(true);
        // Tab reaches it; a click leaves the focus in the text.
        button->setFocusPolicy(Qt::TabFocus);
        button->setCursor(Qt::ArrowCursor);
        button->setFont(Theme::font(11.5, last ? QFont::Medium : QFont::Normal));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The position is captured by value. It stays right because the buttons are rebuilt
        // whenever m_path changes, and reveal() splits that same path again.
        connect(button, &QPushButton::clicked, this, [this, i] { reveal(i); });
        m_row->addWidget(button);
    }
    m_row->addStretch(1);
}

QStringList Breadcrumb::drawnSegments() const
{
    QStringList list;
    // Segment has no Q_OBJECT macro, so qobject_cast cannot be used and dynamic_cast finds the
    // type.
    for (const QPushButton* button : findChildren<QPushButton*>(QStringLiteral("editor.breadcrumb.segment")))
        if (const auto* segment = dynamic_cast<const Segment*>(button))
            list.append(segment->shown());
    return list;
}

QStringList Breadcrumb::shownSegments() const
{
    QStringList list;
    for (const QPushButton* button : findChildren<QPushButton*>(QStringLiteral("editor.breadcrumb.segment")))
        list.append(button->text());
    return list;
}

void Breadcrumb::reveal(int position)
{
    const QStringList segments = EditorTitles::segments(m_path);
    // The last segment is not a folder to reveal. With an empty list the bound is -1, so every
    // position is refused.
    if (position < 0 || position >= segments.size() - 1)
        return;
    // For the segments src, ui, a.cpp and position 1, the first two are joined, giving
    // root/src/ui.
    const QString folder = QDir::cleanPath(m_root + u'/' + segments.mid(0, position + 1).join(u'/'));
    m_tree.expand(folder);
    m_tree.setSelectedPath(folder);
    // Toggling a panel that is already open would close it.
    if (!m_layout.leftOpen())
        m_layout.togglePanel(PanelSide::left);
}

} // namespace wexly
