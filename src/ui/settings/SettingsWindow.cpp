// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsWindow.h"

#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/account/WexlyAccount.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"
#include "ui/design/AccessibleText.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/settings/ProjectFrontmost.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsLabel.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/TextLabel.h"
#include "ui/settings/WrappedLabel.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

namespace wexly {

// Puts a sidebar with the account row, a search field, the page list and the about row beside a
// scrolling pane that shows one page. The chosen page is kept in the preferences under this key
// and in m_page: select() and jump() store it, showPage() switches the view and refreshRows()
// brings the row marks in line. A query turns the list into hits, and pressing one runs jump():
// the page first, after a delay the highlight, then the scroll to its row. The frontmost project
// is taken up through showEvent() and an application-wide event filter.
const QString SettingsWindow::pageKey = QStringLiteral("settings.page");

namespace {

constexpr int frameMs = 16;

// The platform's ease-in-out timing: the cubic curve through (0.42, 0) and (0.58, 1).
double easeInOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // One coordinate of a cubic curve from 0 to 1 with the control values a and b, at the curve
    // parameter s. The parameter is not the time, which is why s has to be searched for below.
    const auto bezier = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    double lo = 0, hi = 1;
    // The horizontal coordinate grows with s, so halving finds the s where it equals t. Thirty
    // halvings leave an interval of about one billionth.
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(0.42, 0.58, mid) < t ? lo : hi) = mid;
    }
    // The vertical coordinate at that s is the eased share. For t = 0.5 the search ends at s =
    // 0.5, and the result is 0.375 + 0.125 = 0.5.
    return bezier(0, 1, (lo + hi) / 2);
}

// A row of the sidebar: plain, filled faintly while selected. Rows of the page list (and the
// search hits) are items of one list: Tab stops at one of them, Up and Down move along them,
// and a page row the arrows reach shows its page.
class SidebarButton : public QAbstractButton {
public:
    SidebarButton(int radius, QWidget* parent, bool listed = false)
        : QAbstractButton(parent), m_radius(radius), m_listed(listed)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Readers ask through this function, so they get the state of the moment; setSelected()
        // only has to tell them that it changed.
        AccessibleTraits::setSelected(this, [this] { return m_selected; });
        if (listed)
            AccessibleTraits::setRole(this, QAccessible::ListItem);
    }
    void setSelected(bool selected)
    {
        // refreshRows() calls this for each page row every time, so an unchanged state must
        // neither repaint nor be announced again.
        if (m_selected != selected) {
            m_selected = selected;
            update();
            AccessibleTraits::notifySelection(this);
        }
    }
    bool isSelected() const { return m_selected; }
    // A page row: the arrows show its page when they reach it.
    void setShowsPage(bool shows) { m_showsPage = shows; }
    // The row's content is a layout set on the button itself, so its size comes from there; the
    // fixed size serves a button without one.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(200, 30); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        const bool moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End;
        // The keypad modifier is let through because arrow keys carry it on some platforms. With
        // another modifier, or on a row outside the list, the key is handled as for an ordinary
        // button.
        if (!m_listed || !moves || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            QAbstractButton::keyPressEvent(event);
            return;
        }
        // Taken even when there is no row to go to, so that Up on the first row does not travel on
        // to a parent.
        event->accept();
        QList<SidebarButton*> rows;
        // Rows that rebuildList() has replaced remain children until they are deleted, but they
        // are hidden, and the visibility check leaves them out.
        for (auto* row : parentWidget()->findChildren<SidebarButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (row->m_listed && row->isVisible() && row->isEnabled())
                rows << row;
        // Children come in the order of the parent's child list; sorting by position makes Up and
        // Down follow what is seen.
        std::sort(rows.begin(), rows.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
        const qsizetype at = rows.indexOf(this);
        if (rows.isEmpty() || at < 0)
            return;
        // The ends hold instead of wrapping round: in a list of five, Up at 0 stays at 0 and Down
        // at 4 stays at 4.
        const qsizetype to = key == Qt::Key_Home ? 0
            : key == Qt::Key_End                 ? rows.size() - 1
            : key == Qt::Key_Up                  ? std::max<qsizetype>(at - 1, 0)
                                                 : std::min<qsizetype>(at + 1, rows.size() - 1);
        if (to == at)
            return;
        SidebarButton* next = rows[to];
        // The keys moved the focus: it keeps the ring Tab gave it.
        next->setFocus(Qt::ShortcutFocusReason);
        // A search hit only takes the focus. Its click would run jump(), which clears the query
        // and replaces the very list the arrows are moving through.
        if (next->m_showsPage)
            next->click();
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!m_selected)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::resolve(Theme::ink(), this);
        fill.setAlphaF(0.09f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(path, fill);
    }

private:
    int m_radius;
    bool m_listed;
    bool m_showsPage = false;
    bool m_selected = false;
};

// A symbol centred in a fixed 18 by 18 square. The colour is kept as a ThemeColor and resolved at
// each paint, so setColor() only has to store it and ask for a repaint.
class SymbolLabel : public QWidget {
public:
    SymbolLabel(QString symbol, double size, QWidget* parent) : QWidget(parent), m_symbol(std::move(symbol)), m_size(size)
    {
        setFixedSize(18, 18);
    }
    void setColor(const ThemeColor& color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter, QRectF(rect()), m_symbol, Theme::resolve(m_color, this), m_size);
    }

private:
    QString m_symbol;
    double m_size;
    ThemeColor m_color = Theme::text2();
};

// The account row's round badge: a letter on a circle, or the person symbol.
class Badge : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent) { setFixedSize(30, 30); }
    // The letter counts only while signedOut is false. An empty letter then leaves a plain circle.
    void set(bool signedOut, const QString& letter)
    {
        m_signedOut = signedOut;
        m_letter = letter;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_signedOut) {
            SymbolIcon::paint(painter, QRectF(rect()), QStringLiteral("person.crop.circle.fill"),
                              Theme::resolve(Theme::text3(), this), 30);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::text2(), this));
        painter.drawEllipse(rect());
        painter.setPen(Theme::resolve(Theme::canvas(), this));
        painter.setFont(Theme::font(13, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    bool m_signedOut = false;
    QString m_letter;
};

struct PageRowParts {
    SidebarButton* button;
    SymbolLabel* symbol;
};

// Makes the row for the page list and for the about row below it. `listed` decides both whether
// the row is a list item and whether the arrows open its page; the about row passes false and
// behaves as a plain button.
PageRowParts makePageRow(SettingsPage page, QWidget* parent, bool listed)
{
    auto* button = new SidebarButton(6, parent, listed);
    button->setShowsPage(listed);
    // refreshRows() reads the page back out of this name, so the prefix here and the one there
    // have to stay the same.
    button->setObjectName(QStringLiteral("settings.page.") + toString(page));
    button->setAccessibleName(title(page));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(9);
    auto* icon = new SymbolLabel(wexly::symbol(page), 12, button);
    auto* text = new TextLabel(title(page), button);
    text->setFont(Theme::font(13));
    tintLabel(text, Theme::text());
    // Without this the label and the icon would catch the mouse over them, and the button would
    // not see the press.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    row->addWidget(text);
    row->addStretch();
    button->setFixedHeight(30);
    return {button, icon};
}

// A one-point line of the see-through line colour.
class WindowHairline : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        SettingsStyle::fillRect(painter, rect(), Theme::resolve(Theme::line(), this));
    }
};

QWidget* hairline(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new WindowHairline(parent);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

} // namespace

// Builds the sidebar from top to bottom, then the detail pane, and connects the signals last. No
// project is known yet: the page view gets null until showEvent() adopts the frontmost one.
SettingsWindow::SettingsWindow(AppSettings& settings, QWidget* parent) : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setMinimumSize(820, 560);
    // A window of its own to a reader too, not a plain container.
    AccessibleTraits::setRole(this, QAccessible::Window);
    ProjectFrontmost::track();
    m_highlight = new SettingsHighlight(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    outer->addLayout(columns);

    // Sidebar.
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("settings.sidebar"));
    sidebar->setFixedWidth(236);
    sidebar->setAutoFillBackground(true);
    QPalette sidebarPalette = sidebar->palette();
    sidebarPalette.setColor(QPalette::Window, Theme::resolve(SettingsStyle::sidebar(), this));
    sidebar->setPalette(sidebarPalette);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    side->addSpacing(40);

    auto* account = new SidebarButton(8, sidebar);
    account->setObjectName(QStringLiteral("settings.account"));
    auto* accountLine = new QHBoxLayout(account);
    accountLine->setContentsMargins(8, 8, 8, 8);
    accountLine->setSpacing(10);
    auto* badge = new Badge(account);
    badge->setObjectName(QStringLiteral("settings.account.badge"));
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    accountLine->addWidget(badge);
    auto* accountTexts = new QVBoxLayout;
    accountTexts->setSpacing(1);
    auto* accountTitle = new TextLabel(account);
    accountTitle->setObjectName(QStringLiteral("settings.account.title"));
    accountTitle->setFont(Theme::font(13, QFont::DemiBold));
    auto* accountSub = new QLabel(account);
    accountSub->setObjectName(QStringLiteral("settings.account.subtitle"));
    accountSub->setFont(Theme::font(11.5));
    tintLabel(accountSub, Theme::text3());
    for (QLabel* label : {static_cast<QLabel*>(accountTitle), accountSub})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    accountTexts->addWidget(accountTitle);
    accountTexts->addWidget(accountSub);
    accountLine->addLayout(accountTexts);
    accountLine->addStretch();
    connect(account, &QAbstractButton::clicked, this, [this] { select(SettingsPage::account); });
    m_accountRow = account;
    auto* accountWrap = new QHBoxLayout;
    accountWrap->setContentsMargins(8, 0, 8, 0);
    accountWrap->addWidget(account);
    side->addLayout(accountWrap);

    // Search field.
    auto* searchBox = new QWidget(sidebar);
    searchBox->setFixedHeight(28);
    auto* searchLine = new QHBoxLayout(searchBox);
    searchLine->setContentsMargins(9, 0, 9, 0);
    searchLine->setSpacing(6);
    auto* glass = new SymbolLabel(QStringLiteral("magnifyingglass"), 11, searchBox);
    glass->setColor(Theme::text3());
    searchLine->addWidget(glass);
    m_search = new QLineEdit(searchBox);
    m_search->setObjectName(QStringLiteral("settings.search"));
    m_search->setFrame(false);
    m_search->setPlaceholderText(UIText::l(QStringLiteral("設定を検索")));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setFont(Theme::font(12.5));
    // A clear base through the palette: a style sheet would give the field a style-sheet style
    // to polish and draw through.
    QPalette searchPalette = m_search->palette();
    searchPalette.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(searchPalette);
    searchLine->addWidget(m_search, 1);
    m_clear = new QToolButton(searchBox);
    m_clear->setObjectName(QStringLiteral("settings.search.clear"));
    m_clear->setAutoRaise(true);
    // Tab comes to it after the field, and Return or Space clears the search; the keys stay in
    // the field, as the button goes with the query.
    m_clear->setFocusPolicy(Qt::TabFocus);
    m_clear->setAccessibleName(UIText::l(QStringLiteral("検索を消去")));
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // Read before the query is cleared: clearing hides this button, and a hidden widget loses
        // the focus.
        const bool keys = m_clear->hasFocus();
        setQuery(QString());
        if (keys)
            m_search->setFocus(Qt::OtherFocusReason);
    });
    searchLine->addWidget(m_clear);
    auto* searchWrap = new QHBoxLayout;
    searchWrap->setContentsMargins(12, 8, 12, 8);
    searchWrap->addWidget(searchBox);
    side->addLayout(searchWrap);
    // Each change of the text comes through here, typed or set by setQuery(), so callers of
    // setQuery() need not rebuild the list themselves.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildList(); });
    // Return opens the topmost hit. With an empty query hits() is empty too, and nothing happens.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        const QList<SettingsEntry> found = hits();
        if (!found.isEmpty())
            jump(found.first());
    });

    // Page list or hits.
    auto* listScroll = new QScrollArea(sidebar);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->viewport()->setAutoFillBackground(false);
    // Its rows take the keys; the scroll area is no stop of its own.
    listScroll->setFocusPolicy(Qt::NoFocus);
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("settings.list"));
    AccessibleTraits::setRole(m_list, QAccessible::List);
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(8, 0, 8, 0);
    m_listLayout->setSpacing(1);
    listScroll->setWidget(m_list);
    side->addWidget(listScroll, 1);
    side->addWidget(hairline(Qt::Horizontal, sidebar));
    PageRowParts about = makePageRow(SettingsPage::about, sidebar, false);
    connect(about.button, &QAbstractButton::clicked, this, [this] { select(SettingsPage::about); });
    m_aboutRow = about.button;
    auto* aboutWrap = new QHBoxLayout;
    aboutWrap->setContentsMargins(8, 8, 8, 8);
    aboutWrap->addWidget(about.button);
    side->addLayout(aboutWrap);
    columns->addWidget(sidebar);
    columns->addWidget(hairline(Qt::Vertical, this));

    // Detail pane.
    m_detail = new QScrollArea(this);
    m_detail->setObjectName(QStringLiteral("settings.detail"));
    m_detail->setFrameShape(QFrame::NoFrame);
    m_detail->setWidgetResizable(true);
    QPalette detailPalette = m_detail->palette();
    detailPalette.setColor(QPalette::Window, Theme::resolve(Theme::canvas(), this));
    m_detail->setPalette(detailPalette);
    m_detail->viewport()->setAutoFillBackground(true);
    m_detail->viewport()->setPalette(detailPalette);
    // Has to be known before the page view is made, so the window opens on the stored page without
    // building another one first.
    m_page = storedPage();
    m_pageView = SettingsPageView::placedIn(*m_detail, m_page, settings, nullptr);
    m_detail->setAccessibleName(title(m_page));
    columns->addWidget(m_detail, 1);

    connect(m_highlight, &SettingsHighlight::changed, this, [this] {
        // The highlight also reports when it is cleared, and that must not start a scroll.
        if (m_highlight->key())
            scrollToHighlight();
    });
    connect(&settings, &AppSettings::humanNameChanged, this, &SettingsWindow::refreshRows);
    // There may be no shared account; the rows then follow the name in the settings alone.
    if (WexlyAccount* shared = WexlyAccount::shared())
        connect(shared, &WexlyAccount::changed, this, &SettingsWindow::refreshRows);
    qApp->installEventFilter(this);
    // Comes last because it ends in refreshRows(), which works on the account row, the about row
    // and m_page.
    rebuildList();
}

SettingsWindow::~SettingsWindow()
{
    // qApp is null once the application object is gone, in which case there is nothing to remove
    // the filter from.
    if (qApp)
        qApp->removeEventFilter(this);
}

// A missing value, one that is not a string and a name that matches no page all give the general
// page.
SettingsPage SettingsWindow::storedPage()
{
    const std::optional<JSONValue> stored = Preferences::standard().object(pageKey);
    if (!stored || !stored->isString())
        return SettingsPage::general;
    return settingsPageFromString(stored->string()).value_or(SettingsPage::general);
}

// Follows a page stored by someone else. It goes straight to showPage(), so unlike select() it
// neither writes the preference nor touches the query or the highlight.
void SettingsWindow::syncPage()
{
    const SettingsPage page = storedPage();
    if (page != m_page)
        showPage(page);
}

// Brings view, pane title and row marks to `page`. refreshRows() and pageChanged() run even when
// the page stays the same, since the query may have changed on the way here and with it which row
// is marked.
void SettingsWindow::showPage(SettingsPage page)
{
    // The page is the view's identity: another page gets a new view, and what the old one
    // held for itself goes with it; the same page keeps its view.
    if (page != m_pageView->page()) {
        m_pageView->setPage(page);
        // The scroll area outlives the page, so the new one would otherwise open at the old one's
        // scroll position.
        m_detail->verticalScrollBar()->setValue(0);
    }
    m_page = page;
    // The pane scrolls by the keys too: a reader hears it by its page's title.
    setAccessibleNameIfChanged(m_detail, title(page));
    refreshRows();
    emit pageChanged();
}

void SettingsWindow::select(SettingsPage page)
{
    Preferences::standard().setString(pageKey, toString(page));
    // Drops a highlight still waiting from an earlier jump(), so that it does not appear on a page
    // chosen after it.
    m_highlightTimer.reset();
    m_highlight->setKey(std::nullopt);
    setQuery(QString());
    showPage(page);
}

void SettingsWindow::jump(const SettingsEntry& entry)
{
    Preferences::standard().setString(pageKey, toString(entry.page));
    // Empties the search field, which replaces the hits by the page list. `entry` may belong to
    // the pressed hit's own connection and is still read below, which works because rebuildList()
    // defers the deletion of its rows.
    setQuery(QString());
    // Cleared now and set after the delay, so a second jump to the same entry also passes through
    // the state without a highlight.
    m_highlight->setKey(std::nullopt);
    showPage(entry.page);
    // Kept in a member because `entry` may be gone by the time the timer fires.
    m_pendingKey = entry.key;
    m_highlightTimer = Clock::shared().startSingleShot(highlightDelayMs, [this] { m_highlight->setKey(m_pendingKey); });
}

QString SettingsWindow::query() const { return m_search->text(); }

void SettingsWindow::setQuery(const QString& query)
{
    // Equal text is not set again, which leaves the cursor in the field where it is.
    if (m_search->text() != query)
        m_search->setText(query);
}

// Searches the list given to setCatalog() if there is one, else the standard catalogue. The last
// argument tells the search whether a project is open, so the result can change when
// adoptFrontmost() changes m_project.
QList<SettingsEntry> SettingsWindow::hits() const
{
    if (query().isEmpty())
        return {};
    return m_catalog ? SettingsCatalog::search(*m_catalog, query(), m_project != nullptr)
                     : SettingsCatalog::search(query(), m_project != nullptr);
}

const std::optional<QString>& SettingsWindow::highlighted() const { return m_highlight->key(); }

void SettingsWindow::setCatalog(QList<SettingsEntry> entries)
{
    m_catalog = std::move(entries);
    rebuildList();
}

bool SettingsWindow::isSearching() const { return !query().isEmpty(); }

// During a search no row counts as selected, the account and about rows included, though m_page
// keeps its value and is marked again once the query is empty.
bool SettingsWindow::isRowSelected(SettingsPage page) const { return page == m_page && !isSearching(); }

// Two lines while signed out, otherwise the person's name alone. Without an account, or when
// accounts are not available, the name is used as well. refreshRows() hides the subtitle when
// there is one line.
QStringList SettingsWindow::accountLines() const
{
    const WexlyAccount* account = WexlyAccount::shared();
    const bool signedOut = account && account->isAvailable() && !account->isSignedIn();
    if (signedOut)
        return {UIText::l(QStringLiteral("サインイン")), UIText::l(QStringLiteral("%@ アカウントで"), {QStringLiteral("Wexly")})};
    return {m_settings.humanName()};
}

// Empty while signed out, where the badge draws a symbol instead, and empty when there is no name.
QString SettingsWindow::accountBadge() const
{
    const WexlyAccount* account = WexlyAccount::shared();
    if (account && account->isAvailable() && !account->isSignedIn())
        return {};
    const QString name = m_settings.humanName();
    if (name.isEmpty())
        return {};
    // One whole character, even outside the basic plane.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

// Empties the list and fills it again with pages or hits, then joins the new rows to the Tab
// order. It runs for each change of the query, for a new catalogue and for a project change during
// a search.
void SettingsWindow::rebuildList()
{
    // takeAt() passes the item to the caller, so it is deleted here; the widget it holds is not
    // part of it and goes separately. The stretch at the end has no widget.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // The pressed hit may be among these, with its clicked signal still running jump().
            // Deleting it at once would destroy the button and the entry held by its lambda in the
            // middle of that call.
            widget->deleteLater();
        }
        delete item;
    }
    // The clear button's picture is drawn once a query first shows it.
    if (isSearching() && m_clear->icon().isNull())
        m_clear->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), Theme::resolve(Theme::text3(), this), 12));
    m_clear->setVisible(isSearching());
    // A reader hears the list by what it holds: the pages, or the hits of a search.
    setAccessibleNameIfChanged(m_list, isSearching() ? UIText::l(QStringLiteral("検索結果"))
                                                     : UIText::l(QStringLiteral("設定のページ")));
    if (!isSearching()) {
        for (SettingsPage page : listedSettingsPages()) {
            PageRowParts row = makePageRow(page, m_list, true);
            connect(row.button, &QAbstractButton::clicked, this, [this, page] { select(page); });
            m_listLayout->addWidget(row.button);
        }
    } else {
        const QList<SettingsEntry> found = hits();
        if (found.isEmpty()) {
            auto* none = new QLabel(UIText::l(QStringLiteral("見つかりません")), m_list);
            none->setObjectName(QStringLiteral("settings.noHits"));
            none->setFont(Theme::font(12));
            none->setContentsMargins(10, 10, 10, 10);
            tintLabel(none, Theme::text3());
            m_listLayout->addWidget(none);
        }
        for (const SettingsEntry& hit : found) {
            auto* button = new SidebarButton(6, m_list, true);
            button->setObjectName(QStringLiteral("settings.hit.") + hit.id());
            auto* column = new QVBoxLayout(button);
            column->setContentsMargins(10, 6, 10, 6);
            column->setSpacing(1);
            auto* name = new WrappedLabel(hit.title(), button);
            name->setFont(Theme::font(12.5));
            tintLabel(name, Theme::text());
            QString where = title(hit.page);
            if (hit.projectScoped)
                where += QStringLiteral(" · ") + UIText::l(QStringLiteral("このプロジェクト"));
            auto* page = new QLabel(where, button);
            page->setObjectName(QStringLiteral("settings.hit.page"));
            page->setFont(Theme::font(11));
            tintLabel(page, Theme::text3());
            for (QLabel* label : {static_cast<QLabel*>(name), page}) {
                label->setAttribute(Qt::WA_TransparentForMouseEvents);
                column->addWidget(label);
            }
            // A hit has two lines of text and no fixed height as page rows have, so its height is
            // taken from the layout once both labels are in it.
            button->setFixedHeight(column->sizeHint().height());
            connect(button, &QAbstractButton::clicked, this, [this, hit] { jump(hit); });
            m_listLayout->addWidget(button);
        }
    }
    // Takes up the space left over, so that a few rows stay together at the top.
    m_listLayout->addStretch();
    // Tab reads the sidebar from the top: the rows come between the search field and the
    // about row, though they are made after both.
    QWidget::setTabOrder(m_search, m_clear);
    QWidget* previous = m_clear;
    // Each row is chained behind the one before it: search field, clear button, first row, second
    // row and so on to the about row. The stretch and the label for no hits take no focus and are
    // passed over.
    for (int i = 0; i < m_listLayout->count(); ++i)
        if (QWidget* row = m_listLayout->itemAt(i)->widget(); row && row->focusPolicy() != Qt::NoFocus) {
            QWidget::setTabOrder(previous, row);
            previous = row;
        }
    QWidget::setTabOrder(previous, m_aboutRow);
    // New rows start unselected, each one a Tab stop; this marks the shown page and leaves a
    // single stop.
    refreshRows();
}

// Brings the existing rows in line with the page, the query and the account without making new
// ones. It is also the slot for changes of the name and of the account.
void SettingsWindow::refreshRows()
{
    for (auto* button : m_list->findChildren<SidebarButton*>()) {
        const QString name = button->objectName();
        if (!name.startsWith(u"settings.page."))
            continue;
        // 14 is the length of "settings.page.", so what remains is the name toString() gave the
        // page. Hits have another prefix and were skipped above.
        const std::optional<SettingsPage> page = settingsPageFromString(name.mid(14));
        const bool selected = page && isRowSelected(*page);
        button->setSelected(selected);
        // Finds the icon because makePageRow() creates it before the text label. With the order
        // turned round, the cast would give null and the icon would no longer change colour.
        if (auto* symbol = button->findChild<QWidget*>())
            if (auto* label = dynamic_cast<SymbolLabel*>(symbol))
                label->setColor(selected ? Theme::text() : Theme::text2());
    }
    // Tab stops at one row of the list (the selected page, else the first row); rows going
    // away with a rebuild are out of the layout already.
    QList<SidebarButton*> rows;
    for (int i = 0; i < m_listLayout->count(); ++i)
        if (auto* row = dynamic_cast<SidebarButton*>(m_listLayout->itemAt(i)->widget()))
            rows << row;
    const auto stop = std::find_if(rows.cbegin(), rows.cend(), [](const SidebarButton* row) { return row->isSelected(); });
    // ClickFocus takes a row out of the Tab order but leaves it to the mouse, and setFocus() from
    // the arrows still works. While searching no row is selected, so the first hit is the stop.
    // first() is reached only when there are rows.
    for (SidebarButton* row : std::as_const(rows))
        row->setFocusPolicy(row == (stop != rows.cend() ? *stop : rows.first()) ? Qt::StrongFocus : Qt::ClickFocus);
    // Both rows are created as SidebarButton in the constructor, which is what the static casts
    // rely on.
    static_cast<SidebarButton*>(m_aboutRow)->setSelected(isRowSelected(SettingsPage::about));
    static_cast<SidebarButton*>(m_accountRow)->setSelected(isRowSelected(SettingsPage::account));
    const QStringList lines = accountLines();
    m_accountRow->setAccessibleName(lines.join(QStringLiteral("、")));
    if (auto* titleLabel = m_accountRow->findChild<QLabel*>(QStringLiteral("settings.account.title")))
        titleLabel->setText(lines.value(0));
    if (auto* sub = m_accountRow->findChild<QLabel*>(QStringLiteral("settings.account.subtitle"))) {
        // value() gives an empty string when there is no second line, so a subtitle from the
        // signed-out state does not linger.
        sub->setText(lines.value(1));
        sub->setVisible(lines.size() > 1);
    }
    const WexlyAccount* account = WexlyAccount::shared();
    if (auto* badge = m_accountRow->findChild<Badge*>())
        badge->set(account && account->isAvailable() && !account->isSignedIn(), accountBadge());
}

// Takes the frontmost project as the one the window refers to. With keepWhenNone a missing one
// changes nothing, which activation uses; showing the window passes false and so lets go of a
// project that is no longer in front.
void SettingsWindow::adoptFrontmost(bool keepWhenNone)
{
    ProjectModel* front = ProjectFrontmost::frontmost(ProjectRegistry::shared());
    if (!front && keepWhenNone)
        return;
    // Returning here also keeps the destroyed signal from being connected twice for one project.
    if (front == m_project)
        return;
    // The former project may live on. Its later destruction must not clear the pointer to the one
    // that took its place.
    if (m_project)
        disconnect(m_project, &QObject::destroyed, this, nullptr);
    m_project = front;
    // Both pointers are cleared together when the project goes, as neither the window nor the page
    // view owns it.
    if (front)
        connect(front, &QObject::destroyed, this, [this] {
            m_project = nullptr;
            m_pageView->setProject(nullptr);
        });
    m_pageView->setProject(front);
    // Whether project settings are found depends on there being a project, so hits on show are
    // searched again.
    if (isSearching())
        rebuildList();
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window
    // returns; only a show by the program starts afresh with the frontmost project.
    if (!event->spontaneous())
        adoptFrontmost(false);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Any window of the application becoming the active one.
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->isWindow())
        adoptFrontmost(true);
    // The event is only observed and goes on to its receiver.
    return QWidget::eventFilter(watched, event);
}

// Waits scrollDelayMs, then measures the highlighted row and starts the animation. The key is read
// again when the timer fires, because it may have been cleared meanwhile; without a key or a
// matching row the pane stays where it is.
void SettingsWindow::scrollToHighlight()
{
    m_scrollTimer = Clock::shared().startSingleShot(scrollDelayMs, [this] {
        QWidget* target = m_highlight->key() ? SettingAnchor::find(m_pageView, *m_highlight->key()) : nullptr;
        if (!target)
            return;
        QScrollBar* bar = m_detail->verticalScrollBar();
        // Measured within the page view, the widget the pane scrolls, so the result is in the same
        // units as the scroll bar's value.
        const int centre = target->mapTo(m_pageView, QPoint(0, 0)).y() + target->height() / 2;
        m_scrollFrom = bar->value();
        // Puts the row's middle in the middle of the pane as far as the range allows. A row at 900
        // with height 50 has its middle at 925; in a pane 500 high the bar goes to 675, or to its
        // maximum if that is less.
        m_scrollTo = std::clamp(centre - m_detail->viewport()->height() / 2, bar->minimum(), bar->maximum());
        m_scrollStart = Clock::shared().monotonicMs();
        m_scrollAnimation = Clock::shared().makeTimer(frameMs, Clock::TimerKind::repeating, [this] { animateScroll(); });
        m_scrollAnimation->start();
    });
}

void SettingsWindow::animateScroll()
{
    // The position follows from the time passed, not from the number of ticks, so late ticks make
    // the motion coarser but not longer.
    const double t = double(Clock::shared().monotonicMs() - m_scrollStart) / scrollDurationMs;
    // From t = 1 on the share is exactly 1, so the last step lands on m_scrollTo itself. From 100
    // to 500, a share of 0.5 gives 300.
    const double share = t >= 1 ? 1 : easeInOut(t);
    m_detail->verticalScrollBar()->setValue(int(std::lround(m_scrollFrom + (m_scrollTo - m_scrollFrom) * share)));
    if (t >= 1)
        m_scrollAnimation.reset();
}

} // namespace wexly
