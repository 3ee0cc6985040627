// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/terminal/TerminalPanelView.h"

#include "models/project/ProjectModel.h"
#include "models/project/ProjectSeams.h"
#include "ui/terminal/ConnectionButton.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/IconButtonStyle.h"
#include "ui/design/NoticeBand.h"
#include "ui/design/TabStripKeys.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/terminal/TerminalHost.h"
#include "ui/terminal/TerminalSurface.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>

#include <cmath>

namespace wexly {

namespace {

using Dock = TerminalsModel::Dock;

// Keeps the terminal panel in step with the terminals model: a strip of tab buttons, up to two
// notice bands, and an area of terminal hosts in one or two panes. Clicks, keys and menu entries
// call the models, and the models' signals then bring the widgets up to date. After a change of
// tabs, selection, split or placement the order is hosts, strip, bands, area, since the area step
// places the hosts the first step made or kept. Hosts live in a map by tab id and survive a change
// of selection, while tab buttons and bands are deleted and made again. That can delete a widget
// whose handler is still running, so closing a tab, moving by key and the bands' actions are
// queued.
constexpr std::array presets{1.0 / 3, 0.5, 2.0 / 3};
// Matched to `presets` by index, so both arrays need the same length and order: index 1 is 0.5 and
// "1/2".
const std::array<const char*, 3> presetLabels{"1/3", "1/2", "2/3"};

// One tab of the strip: its symbol, title and close cross; a click selects it.
class TabButton : public QWidget {
public:
    // Takes a snapshot of `tab`: title, symbol and colours are set once here and not updated, so a
    // changed tab needs a new button from rebuildStrip(). `active` means shown in a pane, so in a
    // split it is true for two tabs.
    TabButton(const TerminalsModel::Tab& tab, bool active, TerminalsModel& terminals, QWidget* parent)
        : QWidget(parent), m_active(active), m_id(tab.id), m_terminals(terminals)
    {
        setObjectName(QStringLiteral("terminal.tab"));
        setAccessibleName(tab.title);
        // A page tab of the strip to a reader, the shown one selected.
        AccessibleTraits::setRole(this, QAccessible::PageTab);
        AccessibleTraits::setSelected(this, [this] { return m_active; });
        AccessibleTraits::setPress(this, [this] { m_terminals.select(m_id); });
        // The strip is one stop of Tab, on the shown tab; the arrows reach the others.
        setFocusPolicy(active ? Qt::TabFocus : Qt::ClickFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 3, 0);
        row->setSpacing(5);
        auto* symbol = new QLabel(this);
        const QColor colour = Theme::resolve(active ? Theme::text() : Theme::text3(), this);
        symbol->setPixmap(SymbolIcon::icon(tab.finished ? QStringLiteral("checkmark.circle") : QStringLiteral("terminal"),
                                           colour, 9.5)
                              .pixmap(12, 12));
        // A pixmap cannot be asked which symbol it holds, so the label carries the symbol's name.
        symbol->setObjectName(tab.finished ? QStringLiteral("checkmark.circle") : QStringLiteral("terminal"));
        auto* title = new QLabel(tab.title, this);
        // QLabel guesses rich text by default; as plain text a title such as "<b>x</b>" is shown
        // letter for letter.
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setPointSizeF(11.5);
        font.setWeight(active ? QFont::Medium : QFont::Normal);
        title->setFont(font);
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, colour);
        title->setPalette(palette);
        auto* close = new Button(this);
        close->setObjectName(QStringLiteral("terminal.tab.close"));
        close->setSymbol(QStringLiteral("xmark"));
        QFont closeFont = close->font();
        closeFont.setPointSizeF(7.5);
        closeFont.setBold(true);
        close->setLabelFont(closeFont);
        close->setShapeSize(QSizeF(14, 14));
        HoverName::install(close, UIText::l(QStringLiteral("閉じる")), HoverName::Edge::top);
        // The queued call runs when this button may be gone, so it holds the id by value and the
        // model, never `this`. The model is also its receiver, because Qt drops calls queued on an
        // object that has been deleted.
        const QUuid id = tab.id;
        QObject::connect(close, &QAbstractButton::clicked, this, [&terminals = m_terminals, id] {
            // Closing deletes this button: leave its handler first.
            QMetaObject::invokeMethod(&terminals, [&terminals, id] { terminals.close(id); }, Qt::QueuedConnection);
        });
        row->addWidget(symbol);
        row->addWidget(title);
        row->addWidget(close);
        setFixedHeight(22);
    }

protected:
    // Selects on the press, not the release. Presses on the symbol and title arrive here too,
    // since a plain QLabel passes them on to its parent; the close button keeps its own.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_terminals.select(m_id);
    }
    // Left and Right show the neighbouring tab, the keys staying on the strip; Return and
    // Space select this one as a click does, which gives its terminal the keys.
    void keyPressEvent(QKeyEvent* event) override
    {
        const QList<TerminalsModel::Tab>& tabs = m_terminals.tabs();
        // The callback tells which index is this tab, and the answer's `to` is the index of the
        // tab to act on. It is read only once the action is known not to be none.
        const TabStripKey key = tabStripKey(*event, tabs.size(), [&](qsizetype i) { return tabs[i].id == m_id; });
        if (key.action == TabStripKey::Action::none) {
            QWidget::keyPressEvent(event);
            return;
        }
        event->accept();
        // Both are taken out now, because the queued calls below may run after this button has
        // been deleted.
        TerminalsModel& terminals = m_terminals;
        const QUuid id = tabs[key.to].id;
        // Either builds the strip again, this tab with it: from outside its handler. A move only
        // shows the tab: a click's select would also hand its terminal the keys.
        if (key.action == TabStripKey::Action::press)
            QMetaObject::invokeMethod(&terminals, [&terminals, id] { terminals.select(id); }, Qt::QueuedConnection);
        else if (id != m_id)
            QMetaObject::invokeMethod(&terminals, [&terminals, id] { terminals.setCurrentID(id); }, Qt::QueuedConnection);
    }
    // An inactive tab paints no background. The shown one gets the ink colour at 8% of its own
    // alpha: an ink of alpha 0.5 is filled at 0.04.
    void paintEvent(QPaintEvent*) override
    {
        if (!m_active)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::resolve(Theme::ink(), this);
        fill.setAlphaF(float(fill.alphaF() * 0.08));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 5, 5);
    }

private:
    // Fixed for the button's life; a change of selection makes a new button.
    bool m_active;
    QUuid m_id;
    TerminalsModel& m_terminals;
};

// Changes only the size and keeps the rest of the button's own font, so the layout and
// new-terminal buttons match each other.
void setMenuFont(Button* button, double size)
{
    QFont font = button->font();
    font.setPointSizeF(size);
    button->setLabelFont(font);
    button->setLabelColor(Theme::text2());
}

} // namespace

// Builds the lasting widgets once, connects the models, then makes one full pass so that tabs the
// model already has appear at once. The view keeps references to `model` and its terminals, and
// uses both in its destructor, so the model must outlive the view.
TerminalPanelView::TerminalPanelView(ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_terminals(model.terminals())
{
    setObjectName(QStringLiteral("terminalPanel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("terminal.tabBar"));
    m_barLayout = new QHBoxLayout(m_bar);
    m_barLayout->setSpacing(6);
    // The scroll area takes the bar's spare width through its stretch of 1, so a long row of tabs
    // is cut off inside it and does not push the buttons away.
    auto* scroll = new QScrollArea(m_bar);
    // Its tabs take the keys; the scroll area is no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the strip follow its own layout as tabs come and go; otherwise it would keep the size
    // it had when it was handed over.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    // Made without a parent because setWidget() below takes ownership of it.
    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("terminal.tabStrip"));
    scroll->setWidget(m_strip);
    m_barLayout->addWidget(scroll, 1);
    m_connection = new ConnectionButton(m_model, m_bar);
    m_barLayout->addWidget(m_connection);

    m_layoutButton = new Button(m_bar);
    m_layoutButton->setObjectName(QStringLiteral("terminal.layoutMenu"));
    setMenuFont(m_layoutButton, 11);
    HoverName::install(m_layoutButton, UIText::l(QStringLiteral("置き場所と分割")), HoverName::Edge::top);
    connect(m_layoutButton, &QAbstractButton::clicked, this, [this] {
        // The menu is built anew for each click, so its check marks and wording fit the model at
        // that moment. It deletes itself on closing, and popup() returns at once, so no nested
        // event loop runs here.
        QMenu* menu = makeLayoutMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_layoutButton->mapToGlobal(QPoint(0, m_layoutButton->height())));
    });
    m_barLayout->addWidget(m_layoutButton);

    m_newButton = new Button(m_bar);
    m_newButton->setObjectName(QStringLiteral("terminal.newMenu"));
    m_newButton->setSymbol(QStringLiteral("plus"));
    setMenuFont(m_newButton, 11);
    HoverName::install(m_newButton, UIText::l(QStringLiteral("ターミナルを開く")), HoverName::Edge::top);
    connect(m_newButton, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = makeNewMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_newButton->mapToGlobal(QPoint(0, m_newButton->height())));
    });
    m_barLayout->addWidget(m_newButton);

    m_closeButton = IconButtonStyle::make(QStringLiteral("chevron.down"), 10, m_bar);
    m_closeButton->setObjectName(QStringLiteral("terminal.close"));
    HoverName::install(m_closeButton, UIText::l(QStringLiteral("ターミナルを閉じる（⌘J）")), HoverName::Edge::top);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        m_model.layout().closeTerminal();
        // Takes the keys away from a terminal that is being closed from view. Focus elsewhere in
        // the window is left where it is.
        if (QWidget* focused = window()->focusWidget(); focused && isAncestorOf(focused))
            focused->clearFocus();
    });
    m_barLayout->addWidget(m_closeButton);
    m_column->addWidget(m_bar);

    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("terminal.area"));
    // Made before the hosts, which are its siblings and stack above it as they are created;
    // layoutArea() therefore raises it whenever it is shown.
    m_divider = new QWidget(m_area);
    m_divider->setObjectName(QStringLiteral("terminal.divider"));
    m_divider->setAutoFillBackground(true);
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::Window, Theme::resolve(Theme::line(), this));
    m_divider->setPalette(dividerPalette);
    m_empty = new QLabel(UIText::l(QStringLiteral("ターミナルがありません")), m_area);
    m_empty->setObjectName(QStringLiteral("terminal.empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    QFont emptyFont = m_empty->font();
    emptyFont.setPointSizeF(12);
    m_empty->setFont(emptyFont);
    QPalette emptyPalette = m_empty->palette();
    emptyPalette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), this));
    m_empty->setPalette(emptyPalette);
    // The bar is item 0 of the column and the area is the last one; rebuildBands() counts on this
    // when it inserts from index 1.
    m_column->addWidget(m_area, 1);

    // Each step reads the model again and carries nothing over, so one user action that fires
    // several of these signals ends in the same state as a single pass.
    const auto everything = [this] {
        syncHosts();
        rebuildStrip();
        rebuildBands();
        layoutArea();
    };
    connect(&m_terminals, &TerminalsModel::tabsChanged, this, everything);
    connect(&m_terminals, &TerminalsModel::currentIDChanged, this, everything);
    connect(&m_terminals, &TerminalsModel::splitIDChanged, this, everything);
    connect(&m_terminals, &TerminalsModel::placementChanged, this, everything);
    // These three signals leave tabs and panes as they are, so the strip and the hosts are not
    // touched and a focused tab keeps its button.
    connect(&m_terminals, &TerminalsModel::noticeChanged, this, &TerminalPanelView::rebuildBands);
    connect(&m_terminals, &TerminalsModel::runningAgentsChanged, this, &TerminalPanelView::rebuildBands);
    connect(&m_terminals, &TerminalsModel::dismissedBandsChanged, this, &TerminalPanelView::rebuildBands);
    // The leading inset of the bar depends on full screen, and rebuildStrip() works it out.
    connect(&m_model.layout(), &WindowLayout::isFullScreenChanged, this, everything);
    everything();
}

TerminalPanelView::~TerminalPanelView()
{
    // The terminal hosts are children, destroyed after this body: each tells the model its
    // shell is gone, whose signals must no longer reach this half-destroyed view.
    disconnect(&m_terminals, nullptr, this, nullptr);
    disconnect(&m_model.layout(), nullptr, this, nullptr);
}

// Null for an id without a host. The view owns the host and syncHosts() deletes it when its tab
// goes, so don't hold the pointer across changes of the tab list.
TerminalHost* TerminalPanelView::host(const QUuid& tab) const { return m_hosts.value(tab, nullptr); }

void TerminalPanelView::setOpenSettings(std::function<void()> open) { m_connection->setOpenSettings(std::move(open)); }

std::pair<Rect, std::optional<Rect>> TerminalPanelView::paneRects(const TerminalsModel& terminals, Size size)
{
    const Rect whole{0, 0, size.width, size.height};
    // With the same tab in both places one host would need two rectangles, so this counts as
    // unsplit.
    if (!terminals.split() || terminals.splitID() == terminals.currentID())
        return {whole, std::nullopt};
    // At the bottom the panes stand side by side, at a side they are stacked. The gap comes off
    // first and the rest is halved: a width of 809 leaves 800, giving panes of 400 at x 0 and x
    // 409.
    if (terminals.placement() == Dock::bottom) {
        const double w = (size.width - paneGap) * 0.5;
        return {Rect{0, 0, w, size.height}, Rect{w + paneGap, 0, w, size.height}};
    }
    const double h = (size.height - paneGap) * 0.5;
    return {Rect{0, 0, size.width, h}, Rect{0, h + paneGap, size.width, h}};
}

// The tolerance absorbs rounding of a stored fraction: 0.34 is within 0.01 of 1/3 and gives 0,
// while 0.35 gives none. The presets lie 1/6 apart, so no fraction can match two.
std::optional<int> TerminalPanelView::markedPreset(double fraction)
{
    for (int i = 0; i < int(presets.size()); ++i) {
        if (std::abs(presets[size_t(i)] - fraction) < 0.01)
            return i;
    }
    return std::nullopt;
}

// Compares the tab list with the map by id in two passes: first it makes the hosts that are
// lacking and notes the ids present, then it deletes hosts whose id was not seen.
void TerminalPanelView::syncHosts()
{
    IdSet present;
    for (const TerminalsModel::Tab& tab : m_terminals.tabs()) {
        present.insert(tab.id);
        // A known id keeps its host, and with it the running shell, whatever else about the tab
        // has changed.
        if (!m_hosts.contains(tab.id)) {
            auto* made = new TerminalHost(tab, m_model, m_area);
            // QUuid writes lower case in braces by default; a search by object name must build the
            // id in upper case without them, as here.
            made->setObjectName(QStringLiteral("terminal.host.") + tab.id.toString(QUuid::WithoutBraces).toUpper());
            m_hosts.insert(tab.id, made);
        }
    }
    for (auto it = m_hosts.begin(); it != m_hosts.end();) {
        if (!present.contains(it.key())) {
            delete it.value();
            // erase() returns the next entry, so the loop steps on by itself only when nothing was
            // removed.
            it = m_hosts.erase(it);
        } else {
            ++it;
        }
    }
}

void TerminalPanelView::rebuildStrip()
{
    // The keys on a tab go on to the shown one when the strip is made again.
    QWidget* focused = QApplication::focusWidget();
    // Must be asked before the deletions below: once the focused tab is deleted, nothing tells
    // that the strip had the keys.
    const bool stripHadKeys = focused && m_strip->isAncestorOf(focused);
    // A widget takes no second layout, so the old one has to go before the new row is made.
    delete m_strip->layout();
    // Direct children only: deleting a tab deletes its labels and close button too, and a
    // recursive list would still hold pointers to them.
    for (QWidget* child : m_strip->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    auto* row = new QHBoxLayout(m_strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    TabButton* shown = nullptr;
    for (const TerminalsModel::Tab& tab : m_terminals.tabs()) {
        // Both tabs of a split count as active, but only the current one becomes `shown` and can
        // be given the keys back. An unset id equals no tab.
        const bool active = tab.id == m_terminals.currentID() || tab.id == m_terminals.splitID();
        auto* button = new TabButton(tab, active, m_terminals, m_strip);
        row->addWidget(button);
        if (tab.id == m_terminals.currentID())
            shown = button;
    }
    row->addStretch(1);
    if (stripHadKeys && shown) {
        // Shown at once, not when the layout gets to it: a hidden widget takes no keys.
        shown->show();
        shown->setFocus(Qt::TabFocusReason);
    }

    const Dock placement = m_terminals.placement();
    m_bar->setFixedHeight(int(barHeight(placement)));
    int leading = 8;
    // The inset is 8 unless the panel stands at the left with the left side shut; then it is 50 in
    // full screen and 122 in a window.
    if (placement == Dock::left && !m_model.layout().leftOpen())
        leading = m_model.layout().isFullScreen() ? 50 : 122;
    const int trailing = placement == Dock::right && !m_model.layout().rightOpen() ? 42 : 8;
    m_barLayout->setContentsMargins(leading, 0, trailing, 0);
    // Shows where the panel really is. The menu's check mark follows the chosen dock, which can
    // differ.
    m_layoutButton->setSymbol(symbol(placement));
}

// Deletes both bands and makes those the model asks for now. Deleting a widget also takes it out
// of the column, so the bar and the area are all that is left to count from.
void TerminalPanelView::rebuildBands()
{
    delete m_notice;
    m_notice = nullptr;
    delete m_agentBand;
    m_agentBand = nullptr;
    // The next free index below the bar. With a notice the agent band goes in at 2, without one at
    // 1.
    int at = 1;
    if (const auto notice = m_terminals.notice()) {
        NoticeBand::Content content;
        content.kind = NoticeBand::Kind::warning;
        content.text = *notice;
        content.dismiss = [this] {
            // Clearing the notice deletes the band whose handler is running, so it waits for the
            // event loop. The call is queued on this view and is dropped if the view goes first.
            QMetaObject::invokeMethod(this, [this] { m_terminals.setNotice(std::nullopt); }, Qt::QueuedConnection);
        };
        m_notice = new NoticeBand(content, this);
        m_notice->setObjectName(QStringLiteral("terminal.band.notice"));
        m_notice->setContentsMargins(8, 0, 8, 6);
        m_column->insertWidget(at++, m_notice);
    }
    const auto band = m_terminals.unconnectedAgentBand();
    // The band needs a current tab as well, since its id is read out of the optional on the next
    // line.
    if (band && m_terminals.current()) {
        // Tab and agent are copied into the handlers, so a click concerns the tab the band was
        // made for even if another has been selected before the queued call runs.
        const QUuid tab = *m_terminals.currentID();
        const ExternalAgent agent = band->agent;
        NoticeBand::Content content;
        content.kind = NoticeBand::Kind::warning;
        content.text = UIText::l(QStringLiteral("%@ はボードに接続されていません（別名で起動したときなど）"), {title(agent)});
        content.actionTitle = UIText::l(QStringLiteral("接続して再開"));
        content.action = [this, tab, agent] {
            QMetaObject::invokeMethod(this, [this, tab, agent] {
                m_terminals.dismissBand(tab);
                // This passes true, where the entries of makeNewMenu() pass false. The band is
                // dismissed first, for the old tab's id.
                m_model.seams().openAgentTerminal(agent, true);
            }, Qt::QueuedConnection);
        };
        content.dismiss = [this, tab] {
            QMetaObject::invokeMethod(this, [this, tab] { m_terminals.dismissBand(tab); }, Qt::QueuedConnection);
        };
        m_agentBand = new NoticeBand(content, this);
        m_agentBand->setObjectName(QStringLiteral("terminal.band.unconnected"));
        m_agentBand->setAccessibleName(content.text);
        m_agentBand->setContentsMargins(8, 0, 8, 6);
        m_column->insertWidget(at, m_agentBand);
    }
}

// The area has no layout of its own: its hosts are placed by hand, so a new panel size has to be
// passed on here.
void TerminalPanelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutArea();
}

void TerminalPanelView::layoutArea()
{
    // Insets of the area: 2 at the top, 10 leading, 8 at the bottom, 6 trailing.
    const QRect inner = m_area->rect().adjusted(10, 2, -6, -8);
    const auto [first, second] = paneRects(m_terminals, Size{double(inner.width()), double(inner.height())});
    // Moves a pane from the area's inner rectangle to the area's own coordinates and rounds to
    // whole pixels: with the inner corner at 10, a pane at x 409 lands at 419. Sizes are kept to
    // at least 1, as an area smaller than the gap has no room for two halves.
    const auto place = [&](const Rect& r) {
        return QRect(inner.x() + int(std::lround(r.origin.x)), inner.y() + int(std::lround(r.origin.y)),
                     std::max(1, int(std::lround(r.width()))), std::max(1, int(std::lround(r.height()))));
    };
    for (auto it = m_hosts.cbegin(); it != m_hosts.cend(); ++it) {
        const QUuid& id = it.key();
        const bool inSecond = second && id == m_terminals.splitID();
        // Hidden hosts are given the first pane as well, so a tab is already in place when it is
        // selected.
        it.value()->setGeometry(place(inSecond ? *second : first));
        const bool shown = id == m_terminals.currentID() || inSecond;
        it.value()->setVisible(shown);
    }
    if (second) {
        const bool wide = m_terminals.placement() == Dock::bottom;
        // The line is 1 wide in the middle of the gap; 4.5 is half of paneGap, so the two must
        // change together. A second pane at 409 gives 404.5, which rounds to 405.
        const Rect line = wide ? Rect{second->minX() - 4.5, second->minY(), 1, second->height()}
                               : Rect{second->minX(), second->minY() - 4.5, second->width(), 1};
        m_divider->setGeometry(place(line));
        m_divider->setVisible(true);
        m_divider->raise();
    } else {
        m_divider->setVisible(false);
    }
    m_empty->setGeometry(m_area->rect());
    m_empty->setVisible(m_terminals.tabs().isEmpty());
}

// The caller owns the result through `parent`. The entries hold values and this view, not the
// menu, so they go on working however long it stays open.
QMenu* TerminalPanelView::makeLayoutMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("terminal.layoutMenu.menu"));
    const QColor iconColour = Theme::resolve(Theme::text2(), this);
    menu->addSection(UIText::l(QStringLiteral("置き場所")));
    for (const Dock dock : {Dock::left, Dock::bottom, Dock::right}) {
        // The chosen dock shows a check mark in place of its own symbol.
        const QString icon = dock == m_terminals.dock() ? QStringLiteral("checkmark") : symbol(dock);
        menu->addAction(SymbolIcon::icon(icon, iconColour, 12), label(dock), this, [this, dock] { m_terminals.setDock(dock); });
    }
    // The choice and the real place differ, for example left chosen but placed at the bottom. The
    // check mark stays on the choice, and this disabled line explains the difference.
    if (m_terminals.dock() != m_terminals.placement())
        menu->addAction(UIText::l(QStringLiteral("窓が狭いため、下に置いています")))->setEnabled(false);
    menu->addSection(UIText::l(QStringLiteral("大きさ")));
    const auto marked = markedPreset(m_terminals.fraction());
    for (int i = 0; i < int(presets.size()); ++i) {
        const double value = presets[size_t(i)];
        QAction* action = menu->addAction(QString::fromLatin1(presetLabels[size_t(i)]), this,
                                          [this, value] { m_terminals.setFraction(value); });
        // An unset mark equals no index, so a fraction between the presets, such as 0.4, leaves
        // all three without a check mark.
        if (marked == i)
            action->setIcon(SymbolIcon::icon(QStringLiteral("checkmark"), iconColour, 12));
    }
    menu->addSection(UIText::l(QStringLiteral("分割")));
    if (!m_terminals.split()) {
        // The wording follows paneRects(): side by side at the bottom, one above the other at a
        // side.
        const QString text = m_terminals.placement() == Dock::bottom ? UIText::l(QStringLiteral("左右に分割"))
                                                                      : UIText::l(QStringLiteral("上下に分割"));
        menu->addAction(text, this, [this] { m_terminals.splitView(); });
    } else {
        menu->addAction(UIText::l(QStringLiteral("分割をやめる")), this, [this] { m_terminals.unsplit(); });
    }
    return menu;
}

QMenu* TerminalPanelView::makeNewMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("terminal.newMenu.menu"));
    menu->addSection(UIText::l(QStringLiteral("ボードに接続して開く")));
    for (const ExternalAgent agent : allExternalAgents) {
        QString first = title(agent);
        // The answer has three states. Only a definite "not installed" changes the label; an
        // unknown one reads like an installed one, and the entry can be chosen in each case.
        if (m_terminals.isInstalled(agent) == std::optional(false))
            first = UIText::l(QStringLiteral("%@（入っていません）"), {title(agent)});
        const QString text = first + QLatin1Char('\n') + UIText::l(QStringLiteral("あなたの契約で動き、このボードを操作できます"));
        menu->addAction(text, this, [this, agent] { m_model.seams().openAgentTerminal(agent, false); });
    }
    menu->addSeparator();
    menu->addAction(UIText::l(QStringLiteral("新しいターミナル")), this, [this] { m_model.layout().newTerminalTab(); });
    // Putting a command into a terminal needs one to put it into, so this section is left out
    // while no tab is current.
    if (m_terminals.currentID()) {
        menu->addSection(UIText::l(QStringLiteral("手で起動するとき")));
        for (const ExternalAgent agent : allExternalAgents) {
            menu->addAction(UIText::l(QStringLiteral("%@ のコマンドをこのターミナルに入れる"), {title(agent)}), this,
                            [this, agent] { m_model.seams().typeAgentCommand(agent); });
        }
    }
    return menu;
}

} // namespace wexly
