// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/home/WelcomeView.h"

#include "services/localization/UIText.h"
#include "services/project/RecentProjects.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"
#include "ui/home/DotGround.h"
#include "ui/home/RecentRow.h"
#include "ui/home/StartButton.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

// Builds the welcome page and keeps its list of recent projects. The constructor stacks a dotted
// ground, a scroll area and a top bar; inside the scroll area a page centres a column with the
// header, two start buttons and the recent section. The view opens nothing itself: clicks on
// buttons and rows leave as signals. setRecents replaces the rows each time it is called, and rows
// reads them back from the layout.
QLabel* makeLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Left to itself a QLabel guesses whether its text is markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, parent));
    label->setPalette(palette);
    return label;
}

// `title` and `help` are text keys, looked up here; callers pass them untranslated, while `symbol`
// goes on as it is.
Button* makeBarButton(const QString& title, const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setText(UIText::l(title));
    button->setSymbol(symbol);
    button->setLabelFont(Theme::font(12));
    button->setLabelColor(Theme::text2());
    button->setToolTip(UIText::shownKeys(UIText::l(help)));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// A part of the column that asks for the column's full width: centred in the column, it is
// that wide when there is room and as wide as the room otherwise.
class ColumnBlock final : public QWidget {
public:
    using QWidget::QWidget;
    // Only the width is replaced; the height still comes from the layout inside.
    QSize sizeHint() const override { return {WelcomeView::maximumColumnWidth, QWidget::sizeHint().height()}; }
};

// Turns off the widget's own background, so that the dots behind it show through.
void makeTransparent(QWidget* widget)
{
    widget->setAutoFillBackground(false);
    widget->setAttribute(Qt::WA_NoSystemBackground);
}

} // namespace

WelcomeView::WelcomeView(AppSettings& settings, Relaunch relaunch, QWidget* parent)
    : QWidget(parent), m_dots(new DotGround(this)), m_scroll(new QScrollArea(this))
{
    // Three layers in one cell, back to front: the dots, the scrolling page, the top-right bar.
    auto* layers = new QGridLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    // A grid cell can hold several widgets, and one added without an alignment fills it: the dots
    // and the scroll area both span the view, while the bar, added with one, keeps its own size in
    // the corner.
    layers->addWidget(m_dots, 0, 0);
    layers->addWidget(m_scroll, 0, 0);

    m_scroll->setFrameShape(QFrame::NoFrame);
    // Its buttons and rows take the keys, and the page scrolls to the one that has them: the
    // scroll area is no stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page still scrolls by wheel; just the bar is gone.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page grows with the viewport, which gives the expanding spacers above and below the
    // column room to share out. At its plain size hint the column would not centre in a tall
    // window.
    m_scroll->setWidgetResizable(true);
    makeTransparent(m_scroll);
    makeTransparent(m_scroll->viewport());

    // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(40, 0, 40, 0);
    pageLayout->setSpacing(0);
    // At least 48 above and below; the column centred when there is more room.
    pageLayout->addItem(new QSpacerItem(0, 48, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_column = new QWidget(page);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(36);
    column->addWidget(makeHeader());

    m_buttonRow = new ColumnBlock(m_column);
    m_buttonRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    m_newProject = new StartButton(QStringLiteral("plus"), QStringLiteral("新しいプロジェクト…"), false, m_buttonRow);
    m_newProject->setObjectName(QStringLiteral("welcome.new"));
    m_openFolder = new StartButton(QStringLiteral("folder"), QStringLiteral("フォルダを開く…"), true, m_buttonRow);
    m_openFolder->setObjectName(QStringLiteral("welcome.open"));
    // Equal stretch keeps the two buttons equally wide whatever their titles: a row 412 wide less
    // the spacing of 12 gives each 200.
    buttons->addWidget(m_newProject, 1);
    buttons->addWidget(m_openFolder, 1);
    // The alignment makes the layout use the row's size hint instead of stretching it over the
    // column, so the width ColumnBlock asks for takes effect.
    column->addWidget(m_buttonRow, 0, Qt::AlignHCenter);
    connect(m_newProject, &QAbstractButton::clicked, this, &WelcomeView::newProjectRequested);
    connect(m_openFolder, &QAbstractButton::clicked, this, &WelcomeView::chooseFolderRequested);

    m_recentSection = new ColumnBlock(m_column);
    m_recentSection->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* section = new QVBoxLayout(m_recentSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(6);
    QLabel* heading = makeLabel(UIText::l(QStringLiteral("最近")), Theme::sectionLabel(), Theme::text3(), m_recentSection);
    // The same 12 as the inset of RecentRow, so the heading lines up with the icons below it.
    heading->setContentsMargins(12, 0, 0, 0);
    section->addWidget(heading);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    section->addLayout(m_rowsLayout);
    // Stays hidden until setRecents brings at least one project, so that the heading never stands
    // over an empty list.
    m_recentSection->hide();
    column->addWidget(m_recentSection, 0, Qt::AlignHCenter);

    pageLayout->addWidget(m_column);
    pageLayout->addItem(new QSpacerItem(0, 48, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_scroll->setWidget(page);
    // After setWidget, which turns the page's background fill on: a page that claims to fill
    // its area while drawing nothing keeps what was painted under it before.
    makeTransparent(page);

    m_topBar = makeTopBar(settings, std::move(relaunch));
    layers->addWidget(m_topBar, 0, 0, Qt::AlignTop | Qt::AlignRight);
    // The scroll area covers the same cell; beneath it the bar would get no clicks.
    m_topBar->raise();
}

// `side` is in logical pixels and `ratio` is the screen's scale. An icon with no sizes to offer
// counts as none.
QPixmap WelcomeView::appIcon(int side, double ratio)
{
    // The application's icon where one is set, else the one it ships.
    if (const QIcon set = QApplication::windowIcon(); !set.isNull() && !set.availableSizes().isEmpty())
        return set.pixmap(QSize(side, side), ratio);
    QSvgRenderer renderer(QStringLiteral(":/app/wexly.svg"));
    // Side 72 at ratio 2 makes an image of 144 by 144. The ratio is set on it only after painting,
    // so the drawing fills the pixmap in its own pixels and the result still shows as 72 by 72.
    QPixmap pixmap(QSize(side, side) * ratio);
    // A new pixmap's contents are undefined, so the parts the drawing leaves open have to be
    // cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// Parents the header to m_column, so the column has to exist before this is called.
QWidget* WelcomeView::makeHeader()
{
    auto* header = new QWidget(m_column);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* icon = new QLabel(header);
    icon->setFixedSize(72, 72);
    // QIcon may return a pixmap smaller than asked for; it is then stretched to the label's fixed
    // size.
    icon->setScaledContents(true);
    icon->setObjectName(QStringLiteral("welcome.icon"));
    icon->setPixmap(WelcomeView::appIcon(72, devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    QFont titleFont = Theme::font(28, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    QLabel* title = makeLabel(UIText::l(QStringLiteral("Wexly へようこそ")), titleFont, Theme::text(), header);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);

    QLabel* subtitle = makeLabel(UIText::l(QStringLiteral("ボード・エディター・AI エージェントを、一つの Mac アプリに。")),
                                 Theme::font(14), Theme::text2(), header);
    subtitle->setAlignment(Qt::AlignHCenter);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    return header;
}

// The language menu keeps a reference to `settings`, which therefore has to outlive this view.
// Also sets m_languageMenu, m_documentation and m_settings; the last is the settings button, not
// the settings object.
QWidget* WelcomeView::makeTopBar(AppSettings& settings, Relaunch relaunch)
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 20, 24, 0);
    layout->setSpacing(18);
    m_languageMenu = new LanguageMenu(settings, std::move(relaunch), bar);
    layout->addWidget(m_languageMenu, 0, Qt::AlignVCenter);
    m_documentation = makeBarButton(QStringLiteral("ドキュメント"), QStringLiteral("book"),
                                    QStringLiteral("使い方をウェブで読む"), bar);
    layout->addWidget(m_documentation, 0, Qt::AlignVCenter);
    m_settings = makeBarButton(QStringLiteral("設定"), QStringLiteral("gearshape"), QStringLiteral("設定（⌘,）"), bar);
    layout->addWidget(m_settings, 0, Qt::AlignVCenter);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_documentation, &QAbstractButton::clicked, this, &WelcomeView::documentationRequested);
    connect(m_settings, &QAbstractButton::clicked, this, &WelcomeView::settingsRequested);
    return bar;
}

void WelcomeView::setRecents(const QList<RecentProject>& recents)
{
    // Rows go later: this may run from a row's own click or menu.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            // Deletion waits for the event loop, and until then the old row would still be painted
            // among the new ones.
            row->hide();
            row->deleteLater();
        }
        // takeAt gives up the layout item, which does not own its widget; the two are freed
        // separately.
        delete item;
    }
    for (const RecentProject& recent : recents) {
        // Each callback holds its own copy of the project, because the list passed in may be gone
        // by the time of a click. Whether the folder exists is asked here once, and the row shows
        // that answer until the next setRecents.
        auto* row = new RecentRow(
            recent, RecentProjects::exists(recent), [this, recent] { emit openRequested(recent); },
            [this, recent] { emit removeRequested(recent); }, m_recentSection);
        m_rowsLayout->addWidget(row);
    }
    m_recentSection->setVisible(!recents.isEmpty());
}

// Follows the layout, so the order is that of the list last set. Replaced rows that still await
// deletion have already left the layout and do not appear.
QList<RecentRow*> WelcomeView::rows() const
{
    QList<RecentRow*> rows;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (auto* row = qobject_cast<RecentRow*>(m_rowsLayout->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

} // namespace wexly
