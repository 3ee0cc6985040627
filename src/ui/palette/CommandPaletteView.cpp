// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/palette/CommandPaletteView.h"

#include "models/project/ProjectModel.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/design/FileIconView.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/Theme.h"
#include "ui/palette/PaletteHost.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace wexly {

namespace {
constexpr int sidePadding = 6;
constexpr int bottomPadding = 8;
constexpr int spacing = 1;
constexpr int emptyHeight = 16 + 18 + 16;

int headerTextHeight() { return QFontMetrics(Theme::sectionLabel()).height(); }

void tint(QWidget* widget, const ThemeColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, widget));
    palette.setColor(QPalette::Text, Theme::resolve(color, widget));
    widget->setPalette(palette);
}
} // namespace

CommandPaletteView::CommandPaletteView(ProjectModel& model, PaletteHost& host, PaletteMode mode, QWidget* parent)
    : QWidget(parent), m_model(model), m_host(host), m_mode(mode), m_palette(host)
{
    if (parent)
        setGeometry(parent->rect());
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(m_content);
    bar->setFixedHeight(48);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    auto* glass = new QLabel(bar);
    glass->setPixmap(SymbolIcon::icon(QStringLiteral("magnifyingglass"), Theme::resolve(Theme::text2(), this), 14).pixmap(16, 16));
    row->addWidget(glass);
    m_field = new QLineEdit(bar);
    m_field->setFrame(false);
    m_field->setFont(Theme::font(15));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    auto* esc = new QLabel(UIText::l(QStringLiteral("esc")), bar);
    esc->setFont(Theme::mono());
    tint(esc, Theme::text3());
    row->addWidget(esc);
    column->addWidget(bar);

    auto* hairline = new QWidget(m_content);
    hairline->setFixedHeight(1);
    hairline->setAutoFillBackground(true);
    QPalette linePalette = hairline->palette();
    linePalette.setColor(QPalette::Window, Theme::resolve(Theme::line(), this));
    hairline->setPalette(linePalette);
    column->addWidget(hairline);

    m_list = new PaletteList(*this, m_content);
    column->addWidget(m_list);
    m_content->setFixedWidth(panelWidth);
    m_panel = glassPanel(m_content, 14);
    m_panel->setParent(this);

    connect(m_field, &QLineEdit::textChanged, this, &CommandPaletteView::queryChanged);
    connect(&model, &ProjectModel::paletteModeChanged, this, [this] {
        if (m_model.paletteMode())
            setMode(*m_model.paletteMode());
    });
    m_field->setPlaceholderText(placeholder());
    refresh();
    fetchSymbols();
    updateSearch();
}

CommandPaletteView::~CommandPaletteView() = default;

QString CommandPaletteView::placeholder() const
{
    switch (m_mode) {
    case PaletteMode::all:
        return UIText::l(QStringLiteral("ボード・ファイル・コマンドを探す"));
    case PaletteMode::goToLine:
        return UIText::l(QStringLiteral("行番号（例：120、120:8）"));
    case PaletteMode::symbols:
        return UIText::l(QStringLiteral("記号を探す"));
    case PaletteMode::projectSymbols:
        return UIText::l(QStringLiteral("プロジェクトの記号を探す（型・関数・変数）"));
    }
    return {};
}

void CommandPaletteView::setMode(PaletteMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    m_field->setPlaceholderText(placeholder());
    refresh();
    fetchSymbols();
    updateSearch();
}

void CommandPaletteView::queryChanged(const QString& text)
{
    m_palette.query = text;
    // A new query starts at the top without scrolling.
    m_highlighted = 0;
    refresh();
    updateSearch();
}

void CommandPaletteView::refresh()
{
    m_items = m_palette.items(m_mode);
    m_list->relayout();
    layoutPanel();
    m_list->update();
}

void CommandPaletteView::setHighlighted(int index)
{
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    if (m_scrollToHighlighted) {
        m_scrollToHighlighted = false;
        if (index >= 0 && index < m_items.size())
            m_list->scrollTo(index);
    }
    m_list->update();
}

void CommandPaletteView::run()
{
    if (m_highlighted < 0 || m_highlighted >= m_items.size())
        return;
    runRow(m_highlighted);
}

void CommandPaletteView::runRow(int index)
{
    // The action may close the palette and so delete this view: keep what is needed.
    const std::function<void()> action = m_items.at(index).run;
    const QPointer<ProjectModel> model(&m_model);
    if (action)
        action();
    if (model)
        model->closePalette();
}

void CommandPaletteView::fetchSymbols()
{
    if (m_mode != PaletteMode::symbols)
        return;
    const QPointer<CommandPaletteView> self(this);
    m_host.activeDocumentSymbols([self](QList<FlatSymbol> symbols) {
        if (!self)
            return;
        self->m_palette.symbols = std::move(symbols);
        self->m_palette.symbolsLoaded = true;
        self->refresh();
    });
}

void CommandPaletteView::updateSearch()
{
    const QString key = m_mode == PaletteMode::projectSymbols ? m_palette.query : QString();
    if (m_searchKey == key)
        return;
    m_searchKey = key;
    const quint64 generation = ++m_searchGeneration;
    m_searchTimer.reset();
    if (m_mode != PaletteMode::projectSymbols)
        return;
    const QString q = CommandPalette::trimmedQuery(m_palette.query);
    const QPointer<CommandPaletteView> self(this);
    auto ask = [self, q, generation] {
        if (!self || self->m_searchGeneration != generation)
            return;
        // An answer is stored with the query it answers, even when the query moved on.
        self->m_host.workspaceSymbols(q, [self, q](QList<ProjectSymbol> symbols) {
            if (!self)
                return;
            self->m_palette.projectSymbols = std::move(symbols);
            self->m_palette.projectSymbolsQuery = q;
            self->m_palette.projectSymbolsLoaded = true;
            self->refresh();
        });
    };
    if (q.isEmpty())
        ask();
    else
        m_searchTimer = Clock::shared().startSingleShot(searchDelayMs, ask);
}

QRect CommandPaletteView::panelFrame() const
{
    const int listHeight = std::min(m_list->contentHeight(), listMaxHeight);
    return QRect((width() - panelWidth) / 2, 0, panelWidth, panelTop + 48 + 1 + listHeight);
}

void CommandPaletteView::layoutPanel()
{
    const int listHeight = std::min(m_list->contentHeight(), listMaxHeight);
    m_list->setFixedHeight(listHeight);
    m_content->setFixedHeight(48 + 1 + listHeight);
    const QRect frame = panelFrame();
    const int room = GlassPanel::shadowRoom;
    m_panel->setGeometry(frame.x() - room, panelTop - room, panelWidth + 2 * room, frame.height() - panelTop + 2 * room);
    m_list->setScrollOffset(m_list->scrollOffset());
    reportFrame();
}

void CommandPaletteView::reportFrame()
{
    const QRect frame = panelFrame().translated(pos());
    if (m_reported == frame)
        return;
    m_reported = frame;
    m_model.scrollExclusions.insert(QStringLiteral("palette"), Rect(frame.x(), frame.y(), frame.width(), frame.height()));
}

bool CommandPaletteView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            m_scrollToHighlighted = true;
            setHighlighted(std::min(m_highlighted + 1, std::max(int(m_items.size()) - 1, 0)));
            return true;
        case Qt::Key_Up:
            m_scrollToHighlighted = true;
            setHighlighted(std::max(m_highlighted - 1, 0));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            run();
            return true;
        case Qt::Key_Escape:
            m_model.closePalette();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CommandPaletteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.28f));
}

void CommandPaletteView::mousePressEvent(QMouseEvent* event)
{
    // The panel takes its own clicks; anything reaching here is the dimmed area.
    if (m_panel->geometry().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    m_model.closePalette();
}

void CommandPaletteView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
}

void CommandPaletteView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_field->setFocus();
    reportFrame();
}

// ---- the list

PaletteList::PaletteList(CommandPaletteView& view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setMouseTracking(true);
}

void PaletteList::relayout()
{
    const QList<CommandPalette::Item>& items = m_view.m_items;
    m_rowTops.clear();
    m_headers.clear();
    m_rowTops.reserve(items.size());
    int y = 0;
    const int headerHeight = headerTextHeight() + 4;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i == 0 || items.at(i).section != items.at(i - 1).section) {
            const int padding = i == 0 ? 8 : 12;
            m_headers.append({y, padding});
            y += padding + headerHeight + spacing;
        }
        m_rowTops.append(y);
        y += rowHeight + spacing;
    }
    m_contentHeight = items.isEmpty() ? emptyHeight : y - spacing + bottomPadding;
    m_hovered = -1;
}

void PaletteList::setScrollOffset(int offset)
{
    m_offset = std::clamp(offset, 0, std::max(0, m_contentHeight - height()));
    update();
}

QRect PaletteList::rowRect(int index) const
{
    return QRect(sidePadding, m_rowTops.value(index), width() - 2 * sidePadding, rowHeight);
}

QList<std::pair<int, int>> PaletteList::headers() const { return m_headers; }

int PaletteList::indexAt(QPoint point) const
{
    const int y = point.y() + m_offset;
    if (point.x() < sidePadding || point.x() >= width() - sidePadding)
        return -1;
    const auto it = std::upper_bound(m_rowTops.cbegin(), m_rowTops.cend(), y);
    if (it == m_rowTops.cbegin())
        return -1;
    const int index = int(it - m_rowTops.cbegin()) - 1;
    return y < m_rowTops.at(index) + rowHeight ? index : -1;
}

void PaletteList::scrollTo(int index)
{
    const QRect row = rowRect(index);
    if (row.top() < m_offset)
        setScrollOffset(row.top());
    else if (row.bottom() + 1 > m_offset + height())
        setScrollOffset(row.bottom() + 1 - height());
}

void PaletteList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<CommandPalette::Item>& items = m_view.m_items;
    if (items.isEmpty()) {
        painter.setFont(Theme::font(12.5));
        painter.setPen(Theme::resolve(Theme::text3(), this));
        painter.drawText(QRect(16, 16, width() - 32, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         UIText::l(QStringLiteral("見つかりません")));
        return;
    }
    painter.translate(0, -m_offset);
    const int top = m_offset;
    const int bottom = m_offset + height();
    // Headers in view.
    painter.setFont(Theme::sectionLabel());
    QFont headerFont = Theme::sectionLabel();
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    painter.setFont(headerFont);
    painter.setPen(Theme::resolve(Theme::text3(), this));
    qsizetype row = 0;
    for (const auto& [y, padding] : m_headers) {
        while (row < m_rowTops.size() && m_rowTops.at(row) < y)
            ++row;
        if (y > bottom || y + padding + headerTextHeight() < top)
            continue;
        painter.drawText(QRect(sidePadding + 14, y + padding, width() - 2 * sidePadding - 28, headerTextHeight()),
                         Qt::AlignLeft | Qt::AlignVCenter, CommandPalette::label(items.at(row).section));
    }
    // Rows in view only.
    const auto first = std::upper_bound(m_rowTops.cbegin(), m_rowTops.cend(), top - rowHeight) - m_rowTops.cbegin();
    for (qsizetype i = first; i < items.size() && m_rowTops.at(i) < bottom; ++i) {
        const CommandPalette::Item& item = items.at(i);
        const QRect rect = rowRect(int(i));
        if (i == m_view.m_highlighted) {
            QColor ink = Theme::resolve(Theme::ink(), this);
            ink.setAlphaF(0.09f);
            QPainterPath path;
            path.addRoundedRect(rect, 7, 7);
            painter.fillPath(path, ink);
        }
        const bool ai = item.section == CommandPalette::Section::ai;
        const QRectF icon(rect.left() + 10, rect.top(), 18, rect.height());
        if (item.section == CommandPalette::Section::symbols)
            SymbolIcon::paint(painter, icon, item.symbol, Theme::resolve(CommandPalette::symbolColor(item.symbol), this), 11,
                              QFont::Medium);
        else if (item.section == CommandPalette::Section::files)
            FileIconView::paint(painter, icon, item.title, 14, Theme::resolve(Theme::text2(), this));
        else
            SymbolIcon::paint(painter, icon, item.symbol, Theme::resolve(ai ? Theme::ai() : Theme::text2(), this), 12);
        int x = int(icon.right()) + 10;
        int right = rect.right() - 10;
        if (item.shortcut) {
            painter.setFont(Theme::mono());
            painter.setPen(Theme::resolve(Theme::text3(), this));
            const int w = painter.fontMetrics().horizontalAdvance(*item.shortcut);
            painter.drawText(QRect(right - w, rect.top(), w, rect.height()), Qt::AlignVCenter, *item.shortcut);
            right -= w + 8;
        }
        painter.setFont(Theme::font(13));
        painter.setPen(Theme::resolve(ai ? Theme::ai() : Theme::text(), this));
        const QString title = painter.fontMetrics().elidedText(UIText::l(item.title), Qt::ElideRight, std::max(0, right - x));
        painter.drawText(QRect(x, rect.top(), std::max(0, right - x), rect.height()), Qt::AlignVCenter, title);
        x += painter.fontMetrics().horizontalAdvance(title) + 10;
        if (item.subtitle && x < right) {
            painter.setFont(Theme::font(11.5));
            painter.setPen(Theme::resolve(Theme::text3(), this));
            // Cut at the head so the end of a long path stays visible.
            const QString sub = painter.fontMetrics().elidedText(UIText::l(*item.subtitle), Qt::ElideLeft, right - x);
            painter.drawText(QRect(x, rect.top(), right - x, rect.height()), Qt::AlignVCenter, sub);
        }
    }
    // The scroll indicator, shown whenever the list is longer than its view.
    if (m_contentHeight > height()) {
        painter.resetTransform();
        const double share = double(height()) / m_contentHeight;
        const double knob = std::max(24.0, height() * share);
        const double y = (height() - knob) * double(m_offset) / std::max(1, m_contentHeight - height());
        QColor ink = Theme::resolve(Theme::ink(), this);
        ink.setAlphaF(0.25f);
        QPainterPath path;
        path.addRoundedRect(QRectF(width() - 5, y + 2, 3, knob - 4), 1.5, 1.5);
        painter.fillPath(path, ink);
    }
}

void PaletteList::mouseMoveEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    // Entering a row highlights it; leaving changes nothing.
    if (index >= 0 && index != m_hovered)
        m_view.setHighlighted(index);
    m_hovered = index;
}

void PaletteList::mousePressEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    if (index >= 0 && event->button() == Qt::LeftButton)
        m_view.runRow(index);
    event->accept();
}

void PaletteList::wheelEvent(QWheelEvent* event)
{
    const int dy = event->pixelDelta().isNull() ? event->angleDelta().y() / 4 : event->pixelDelta().y();
    setScrollOffset(m_offset - dy);
    event->accept();
}

} // namespace wexly
