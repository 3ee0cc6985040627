// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/palette/CommandPaletteView.h"

#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/TraceLog.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/Theme.h"
#include "ui/palette/PaletteHost.h"
#include "ui/palette/PaletteList.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace wexly {

namespace {

// Shows the palette and turns input into calls on CommandPalette. Typed text is stored as its
// query, refresh() fetches the rows for the current mode into m_items, and the list and panel are
// then laid out to fit them. Arrow, Return and Escape keys are caught on their way to the field by
// eventFilter(). Symbols arrive through callbacks that store the answer and refresh again,
// provided the view still exists. Closing goes through WindowLayout, which may delete the view, so
// nothing of it is used after that.
void tint(QWidget* widget, const ThemeColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, widget));
    palette.setColor(QPalette::Text, Theme::resolve(color, widget));
    widget->setPalette(palette);
}

} // namespace

CommandPaletteView::CommandPaletteView(WindowLayout& layout, PaletteHost& host, PaletteMode mode, QWidget* parent)
    : QWidget(parent), m_layout(layout), m_host(host), m_mode(mode), m_palette(host)
{
    // The widget has no native window yet, so Qt holds the resize event back until it is shown.
    // resizeEvent() calls layoutPanel(), which needs the list and panel created further down.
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
    // Lets eventFilter() see the keys before the field handles them.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    auto* esc = new QLabel(UIText::l(QStringLiteral("esc")), bar);
    esc->setFont(Theme::mono());
    tint(esc, Theme::text3());
    row->addWidget(esc);
    column->addWidget(bar);

    auto* hairline = new QWidget(m_content);
    hairline->setFixedHeight(1);
    // A plain QWidget does not paint its palette's Window colour unless this is set.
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
    // The palette has to learn of the change before refresh() asks it for rows.
    host.watchEntries(this, [this] {
        m_palette.entriesChanged();
        refresh();
    });
    // An empty mode gives nothing to switch to, so the view keeps its last one.
    connect(&layout, &WindowLayout::paletteModeChanged, this, [this] {
        if (m_layout.paletteMode())
            setMode(*m_layout.paletteMode());
    });
    m_field->setPlaceholderText(placeholder());
    m_field->setAccessibleName(placeholder());
    // From here on the list, the panel and the field must exist, as these calls use them. Known
    // rows are shown first, and the answers to the two requests refresh the list later.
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

// The typed query is kept across modes. Repeating the current mode does nothing, so no request is
// sent twice.
void CommandPaletteView::setMode(PaletteMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    m_field->setPlaceholderText(placeholder());
    m_field->setAccessibleName(placeholder());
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

// Single path by which new rows reach the screen. m_items is replaced first, and relayout() comes
// before layoutPanel(), which takes the list's content height for the size of the panel.
void CommandPaletteView::refresh()
{
    m_items = m_palette.items(m_mode);
    // What the rows answer to a query, for the end-to-end rows that wait for a server's rows.
    TraceLog::trace(u"palette", [&] {
        return QStringLiteral("query=%1 first=%2").arg(m_palette.query, m_items.isEmpty() ? QString() : m_items.first().title);
    });
    m_list->relayout();
    layoutPanel();
    m_list->update();
    AccessibleRows::rowsChanged(m_list);
    AccessibleRows::currentRowChanged(m_list);
}

void CommandPaletteView::setHighlighted(int index)
{
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    // The flag is raised by the arrow keys and spent here, so a highlight set without it does not
    // move the list.
    if (m_scrollToHighlighted) {
        m_scrollToHighlighted = false;
        if (index >= 0 && index < m_items.size())
            m_list->scrollTo(index);
    }
    m_list->update();
    AccessibleRows::currentRowChanged(m_list);
}

void CommandPaletteView::run()
{
    // With an empty list, Return does nothing and the palette stays open.
    if (m_highlighted < 0 || m_highlighted >= m_items.size())
        return;
    runRow(m_highlighted);
}

// index must be a valid row, as at() does not accept others. The palette is closed after the
// action, which is why an entry that opens another mode has to delay that.
void CommandPaletteView::runRow(int index)
{
    // The action may close the palette and so delete this view: keep what is needed.
    const std::function<void()> action = m_items.at(index).run;
    const QPointer<WindowLayout> layout(&m_layout);
    if (action)
        action();
    if (layout)
        layout->closePalette();
}

void CommandPaletteView::fetchSymbols()
{
    if (m_mode != PaletteMode::symbols)
        return;
    const QPointer<CommandPaletteView> self(this);
    // The answer is stored even if the mode has changed in the meantime; refresh() then still
    // shows the rows of the current mode.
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
    // Outside project symbols the key does not follow the query, so typing there ends at the
    // comparison below.
    const QString key = m_mode == PaletteMode::projectSymbols ? m_palette.query : QString();
    if (m_searchKey == key)
        return;
    m_searchKey = key;
    // Makes a waiting request outdated. If "foo" follows "fo" within 150 ms, the timer for "fo" is
    // dropped, its generation no longer matches, and just "foo" is asked. Leaving the mode cancels
    // a waiting request too, since this comes before the mode check.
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
    // An empty query is asked at once; a typed one waits for a pause.
    if (q.isEmpty())
        ask();
    else
        m_searchTimer = Clock::shared().startSingleShot(searchDelayMs, ask);
}

// Starts at the top edge, not at the panel. In a view 1000 wide with a list of 300, x is 190 and
// the height is 72 + 48 + 1 + 300 = 421.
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
    // The glass panel is larger than its content by the shadow's room on each side, and the strip
    // above the panel is taken off the height again.
    m_panel->setGeometry(frame.x() - room, panelTop - room, panelWidth + 2 * room, frame.height() - panelTop + 2 * room);
    m_list->setScrollOffset(m_list->scrollOffset());
    reportFrame();
}

void CommandPaletteView::reportFrame()
{
    // Moved by pos() into the parent's coordinates. An unchanged frame is not reported again, so
    // calling this on each layout costs little.
    const QRect frame = panelFrame().translated(pos());
    if (m_reported == frame)
        return;
    m_reported = frame;
    m_layout.scrollExclusions.insert(QStringLiteral("palette"),
                                     Rect(frame.x(), frame.y(), frame.width(), frame.height()));
}

bool CommandPaletteView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            m_scrollToHighlighted = true;
            // Stops at the last row: with 3 rows, 2 stays 2. With none, the inner max gives 0
            // instead of -1.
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
            m_layout.closePalette();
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
    m_layout.closePalette();
}

void CommandPaletteView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Centres the panel again, as its x depends on the view's width.
    layoutPanel();
}

void CommandPaletteView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_field->setFocus();
    // The position may have changed since the last layout, and it is part of the reported frame.
    reportFrame();
}

} // namespace wexly
