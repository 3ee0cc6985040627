// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorTabStrip.h"

#include "models/board/BoardModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/FileReferences.h"
#include "models/project/ProjectBoards.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/canvas/CanvasInput.h"
#include "ui/design/AccessibleText.h"
#include "ui/design/TabStripKeys.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/FileIconView.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/ReduceMotion.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// A single reporter serves every strip in the process. It is empty until setFrameReporter fills
// it, and an empty one tests false, which is how report and reportFrames know to do nothing.
EditorTabStrip::FrameReporter& frameReporter()
{
    static EditorTabStrip::FrameReporter reporter;
    return reporter;
}

QColor alpha(QColor colour, double a)
{
    colour.setAlphaF(float(colour.alphaF() * a));
    return colour;
}

// The frame is given in the coordinates of the top-level window, not of the strip or the screen.
// It is not clipped, so a tab scrolled out of sight is still reported at the place it would have.
void report(const QString& key, const QWidget* widget)
{
    if (!frameReporter() || !widget->window())
        return;
    const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0));
    frameReporter()(key, Rect(origin.x(), origin.y(), widget->width(), widget->height()));
}

constexpr int tabHeight = 28;
constexpr int stripHeight = 40;
constexpr int fadeWidth = 18;

// The strip's empty end: files dropped there go to the end of the strip.
class StripFiller : public QWidget {
public:
    StripFiller(EditorTabs& tabs, QWidget* parent) : QWidget(parent), m_tabs(tabs)
    {
        setObjectName(QStringLiteral("editor.tabs.end"));
        setAcceptDrops(true);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    // Any drag is let in whatever it carries; what can be used of it is sorted out by droppedItems
    // at the drop.
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        const QList<DroppedItem> items = CanvasInput::droppedItems(*event->mimeData());
        // The outer optional is set and the inner one is empty: a place is given, and it names no
        // tab to stand before. EditorTabView::dropEvent fills the inner one with its own path
        // instead.
        m_tabs.openDropped(items, std::optional<std::optional<QString>>(std::optional<QString>()));
        event->acceptProposedAction();
    }

private:
    EditorTabs& m_tabs;
};

} // namespace

// ---- one tab

EditorTabView::EditorTabView(const EditorTab& tab, const EditorTabContext& context, QWidget* parent)
    : QWidget(parent), m_tab(tab), m_context(context), m_hover(0, [this] { update(); }),
      m_chipOpacity(0, [this] { applyChipOpacity(); })
{
    setObjectName(QStringLiteral("editor.tab.") + tab.path);
    setAcceptDrops(true);
    // To a reader a page tab, selected while its file shows; pressed, it shows its file.
    AccessibleTraits::setRole(this, QAccessible::PageTab);
    AccessibleTraits::setSelected(this, [this] { return active(); });
    AccessibleTraits::setPress(this, [this] {
        m_context.tabs.setActiveTabPath(m_tab.path);
        m_context.layout.requestEditorFocus();
    });
    setFixedHeight(tabHeight);
    setAttribute(Qt::WA_Hover);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 4, 0);
    layout->setSpacing(6);
    m_icon = new FileIconView(QString(), 13, this);
    m_name = new QLabel(this);
    // Plain text keeps a file name that looks like markup, such as one holding "<b>", from being
    // drawn as rich text, which a label otherwise detects by itself.
    m_name->setTextFormat(Qt::PlainText);
    m_hint = new QLabel(this);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setFont(Theme::font(11));
    m_chip = new QToolButton(this);
    m_chip->setObjectName(QStringLiteral("editor.tabCards"));
    m_chip->setAutoRaise(true);
    m_chip->setFixedHeight(16);
    m_chip->setFont(Theme::mono());
    // The chip owns this effect, and applyChipOpacity finds it again through graphicsEffect(); no
    // member holds it.
    m_chip->setGraphicsEffect(new QGraphicsOpacityEffect(m_chip));
    m_chip->hide();
    connect(m_chip, &QToolButton::clicked, this, [this] { m_context.boards.returnToCard(m_tab.path); });
    // The accessory keeps its 18 by 18 place even while its button is hidden, so the name does not
    // shift on hover, and paintEvent has a fixed spot for the dirty dot.
    m_accessory = new QWidget(this);
    m_accessory->setFixedSize(18, 18);
    m_close = new QToolButton(m_accessory);
    m_close->setObjectName(QStringLiteral("editor.tabClose"));
    m_close->setAutoRaise(true);
    m_close->setText(QStringLiteral("×"));
    m_close->setFixedSize(18, 18);
    connect(m_close, &QToolButton::clicked, this, [this] {
        // The path is copied and the model captured by itself because this view may be deleted
        // before the timer fires. The model is also the timer's context, so nothing runs once it
        // is gone.
        const QString path = m_tab.path;
        EditorTabs& tabs = m_context.tabs;
        // The question for unsaved changes may spin its own loop: not from inside the click.
        QTimer::singleShot(0, &tabs, [&tabs, path] { tabs.requestCloseTab(path); });
    });
    layout->addWidget(m_icon);
    layout->addWidget(m_name);
    layout->addWidget(m_hint);
    layout->addWidget(m_chip);
    layout->addWidget(m_accessory);
    // With an empty title, show works the name out from this tab alone. The strip's rebuild calls
    // show again with the title made from the whole list.
    show(tab, {});
}

// The order of the tests is the rule: hover beats dirty, and dirty beats active. An active tab
// with unsaved changes shows the dot, and turns to the close button while the pointer is over it.
EditorTabView::Accessory EditorTabView::accessory(bool hovered, bool dirty, bool active)
{
    if (hovered)
        return Accessory::closeButton;
    if (dirty)
        return Accessory::dirtyDot;
    return active ? Accessory::closeButton : Accessory::nothing;
}

EditorTabView::Accessory EditorTabView::shownAccessory() const
{
    return accessory(m_hovered, m_context.tabs.isTabDirty(m_tab.path), active());
}

// The model alone knows which tab is active and the view keeps no flag of its own, so a change
// shows only after refresh. With no active tab this is false for every view.
bool EditorTabView::active() const
{
    const std::optional<QString>& path = m_context.tabs.activeTabPath();
    return path && *path == m_tab.path;
}

// Counts references on the current board only; without a board the count is 0, which also keeps
// the chip hidden.
int EditorTabView::cardCount() const
{
    const BoardModel* board = m_context.boards.boardModel();
    return board ? m_context.references.count(m_tab.path, board->board().id) : 0;
}

bool EditorTabView::cardChipShown() const { return cardCount() > 0 && (active() || m_hovered); }

QString EditorTabView::shownName() const { return m_name->text(); }

std::optional<QString> EditorTabView::shownHint() const
{
    // isVisibleTo asks whether the hint would show if the tab itself were shown, so the answer
    // also holds while the strip or its window is hidden.
    return m_hint->isVisibleTo(this) ? std::optional(m_hint->text()) : std::nullopt;
}

void EditorTabView::show(const EditorTab& tab, const TabTitle& title)
{
    m_tab = tab;
    m_title = title;
    // A title without a name falls back to one made from a list holding just this tab.
    const QString name = title.name.isEmpty() ? EditorTitles::tabTitle(tab, {tab}).name : title.name;
    m_icon->setName(name);
    m_name->setText(EditorTitles::plain(name));
    m_hint->setText(title.hint ? EditorTitles::plain(*title.hint) : QString());
    setAccessibleNameIfChanged(this, title.hint ? EditorTitles::plain(name) + u' ' + EditorTitles::plain(*title.hint)
                                                : EditorTitles::plain(name));
    // Which tab the button closes: a reader hears the buttons of every tab apart.
    setAccessibleNameIfChanged(m_close, UIText::l(QStringLiteral("「%@」を閉じる"), {EditorTitles::plain(name)}));
    m_hint->setVisible(title.hint.has_value());
    setToolTip(EditorTitles::plain(tab.path));
    refresh();
}

// Brings everything that depends on the model or the hover into line: focus policy, font, colours,
// chip and close button. It can be called at any time and as often as wanted; hover changes, show,
// focusTab and the strip's refresh all come through here.
void EditorTabView::refresh()
{
    const bool isActive = active();
    // The strip is one Tab stop, on the active tab; the arrows reach the others.
    setFocusPolicy(isActive ? Qt::TabFocus : Qt::ClickFocus);
    m_name->setFont(Theme::font(12, isActive ? QFont::Medium : QFont::Normal));
    // The gitState hook may be unset, which counts as no state. A git colour takes the place of
    // both the active and the inactive text colour, so an inactive tab is told apart by dimming
    // that colour to 80 percent.
    const std::optional<ThemeColor> git = Theme::gitColor(m_context.gitState ? m_context.gitState(m_tab.path) : std::nullopt);
    QColor colour = git ? Theme::resolve(*git, this) : Theme::resolve(isActive ? Theme::text() : Theme::text2(), this);
    if (git && !isActive)
        colour = alpha(colour, 0.8);
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_name->setPalette(palette);
    QPalette hintPalette = m_hint->palette();
    hintPalette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), this));
    m_hint->setPalette(hintPalette);
    m_icon->setTint(isActive ? Theme::text2() : Theme::text3());
    m_icon->setWindowOpacity(isActive ? 1 : 0.8);
    const int count = cardCount();
    m_chip->setText(QStringLiteral("▭ %1").arg(count));
    // The chip fades in and out with the hover.
    const double chip = cardChipShown() ? 1 : 0;
    // Only the way in is handled here. On the way out the chip has to stay visible while it fades,
    // and applyChipOpacity hides it when the fade has ended.
    if (chip > 0)
        m_chip->setVisible(true);
    if (!isVisible() || ReduceMotion::enabled())
        m_chipOpacity.jumpTo(chip);
    else
        m_chipOpacity.animateTo(chip, Curve::easeOut(0.12));
    // Called directly as well as from the animation, so the effect and the hidden state are right
    // at once after a jump.
    applyChipOpacity();
    if (count > 0)
        HoverName::install(m_chip, tr("ボードに %1 枚（押すとそのカードへ）").arg(count), HoverName::Edge::bottom);
    // The button gives way to the dirty dot, which paintEvent draws at the same place.
    m_close->setVisible(shownAccessory() == Accessory::closeButton);
    update();
}

void EditorTabView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Theme::resolve(Theme::ink(), this);
    // The active tab has a fixed fill; the others follow the hover animation, so halfway through
    // the fade the strength is 0.02. The clamp keeps the animated value between 0 and 1.
    const double fill = active() ? 0.09 : 0.04 * std::clamp(m_hover.value(), 0.0, 1.0);
    if (fill > 0) {
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, alpha(ink, fill));
    }
    if (shownAccessory() == Accessory::dirtyDot) {
        const QPointF centre = QRectF(m_accessory->geometry()).center();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::text2(), this));
        painter.drawEllipse(centre, 3, 3);
    }
    if (m_dropTargeted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::text(), this));
        // The bar stands at the left edge because files dropped on a tab go in before it.
        painter.drawRoundedRect(QRectF(-1, (height() - 22) / 2.0, 2, 22), 1, 1);
    }
}

void EditorTabView::followHover()
{
    if (!isVisible() || ReduceMotion::enabled())
        m_hover.jumpTo(m_hovered ? 1 : 0);
    else
        m_hover.animateTo(m_hovered ? 1 : 0, Curve::easeOut(0.12));
}

// Runs at each step of the fade and after each refresh. The chip is hidden only when the fade is
// both aimed at 0 and finished: at the start of a fade in the opacity is 0 too, but the target is
// 1, so the chip stays.
void EditorTabView::applyChipOpacity()
{
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_chip->graphicsEffect()))
        effect->setOpacity(std::clamp(m_chipOpacity.value(), 0.0, 1.0));
    if (m_chipOpacity.target() == 0 && !m_chipOpacity.isRunning())
        m_chip->hide();
}

void EditorTabView::enterEvent(QEnterEvent* event)
{
    // The flag is set first because followHover and refresh both read it.
    m_hovered = true;
    followHover();
    refresh();
    QWidget::enterEvent(event);
}

void EditorTabView::leaveEvent(QEvent* event)
{
    m_hovered = false;
    followHover();
    refresh();
    QWidget::leaveEvent(event);
}

// A press only notes its place. The tab is activated on release, since until then the press may
// still turn into a drag.
void EditorTabView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->position().toPoint();
    event->accept();
}

void EditorTabView::mouseMoveEvent(QMouseEvent* event)
{
    // With a start distance of 10, a move of 6 across and 4 down adds up to 10 and starts the
    // drag, while 5 and 4 does not. Without a noted left press nothing happens.
    if (!m_pressAt || (event->position().toPoint() - *m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag so that no later move starts a second one and a release that still
    // arrives does not activate the tab.
    m_pressAt.reset();
    auto* data = new QMimeData;
    data->setText(m_tab.path);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap image = dragImage(m_title.name.isEmpty() ? EditorTitles::tabTitle(m_tab, {m_tab}).name : m_title.name, *this);
    drag->setPixmap(image);
    // The image holds only the name and is narrower than the tab, so the grab point is kept inside
    // it: with an image 80 wide, a pointer at 120 gives 79. The logical size is used because the
    // pixmap may have more pixels than that.
    drag->setHotSpot(QPoint(std::min(int(image.deviceIndependentSize().width()) - 1, event->position().toPoint().x()),
                            int(image.deviceIndependentSize().height()) / 2));
    // exec returns only when the drag is over, so the focus check below sees the state after the
    // drop.
    drag->exec(Qt::MoveAction | Qt::CopyAction);
    // The press focused the tab; a drag leaves the keys in the editor, as a click does.
    if (hasFocus())
        m_context.layout.requestEditorFocus();
}

QPixmap EditorTabView::dragImage(const QString& name, const QWidget& context)
{
    constexpr double inset = 10;
    const QFont font = Theme::font(12, QFont::Medium);
    const QString text = EditorTitles::plain(name);
    // A name 61.3 wide is rounded up to 62 and gets 10 on each side: 82 by 28 in logical units,
    // and 164 by 56 pixels at a ratio of 2. Rounding up keeps the last letter from being cut.
    const QSizeF size(std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 2 * inset, tabHeight);
    const qreal ratio = std::max<qreal>(1, context.devicePixelRatioF());
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents; without the fill the corners around the capsule could
    // show anything.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(QPointF(0, 0), size), size.height() / 2, size.height() / 2);
    painter.fillPath(capsule, Theme::resolve(Theme::card(), &context));
    painter.setFont(font);
    painter.setPen(Theme::resolve(Theme::text(), &context));
    painter.drawText(QRectF(inset, 0, size.width() - 2 * inset, size.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    return pixmap;
}

void EditorTabView::keyPressEvent(QKeyEvent* event)
{
    const QList<EditorTab>& tabs = m_context.tabs.list();
    // The lambda tells tabStripKey which index is this tab, so the answer's target can be worked
    // out from the list's present order.
    const TabStripKey key = tabStripKey(*event, tabs.size(), [&](qsizetype i) { return tabs[i].path == m_tab.path; });
    if (key.action == TabStripKey::Action::none) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (key.action == TabStripKey::Action::press) {
        m_context.tabs.setActiveTabPath(m_tab.path);
        m_context.layout.requestEditorFocus();
        return;
    }
    // Copied, so that the path stays valid whatever setActiveTabPath does to the list.
    const QString path = tabs[key.to].path;
    if (path == m_tab.path)
        return;
    // The neighbour shows its file and the keys stay on the strip, on its tab.
    m_context.tabs.setActiveTabPath(path);
    // The view sits in the row inside the scroll area, not directly in the strip, so the strip is
    // searched for up the chain of parents.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* strip = qobject_cast<EditorTabStrip*>(up)) {
            strip->focusTab(path);
            break;
        }
}

void EditorTabView::mouseReleaseEvent(QMouseEvent* event)
{
    // An empty press point means that a drag has taken the press over, or that the press was not
    // with the left button; neither activates the tab.
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return;
    m_pressAt.reset();
    m_context.tabs.setActiveTabPath(m_tab.path);
    m_context.layout.requestEditorFocus();
}

void EditorTabView::dragEnterEvent(QDragEnterEvent* event)
{
    m_dropTargeted = true;
    update();
    event->acceptProposedAction();
}

void EditorTabView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropTargeted = false;
    update();
    QWidget::dragLeaveEvent(event);
}

void EditorTabView::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the insertion bar has to be taken away here.
    m_dropTargeted = false;
    update();
    const QList<DroppedItem> items = CanvasInput::droppedItems(*event->mimeData());
    const QString before = m_tab.path;
    // The inner optional names this tab as the one to insert before. A drop from which nothing was
    // opened is ignored, so the drag's source does not take it as done.
    if (m_context.tabs.openDropped(items, std::optional<std::optional<QString>>(std::optional<QString>(before))))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- the strip

void EditorTabStrip::setFrameReporter(FrameReporter reporter) { frameReporter() = std::move(reporter); }

// Moves the view as little as needed. With value 100 and width 200, a tab from 50 to 120 gives 50,
// one from 280 to 360 gives 160, and one from 150 to 250 leaves 100. A tab wider than the view,
// from 400 to 700, gives 400 and not 500, so that its start is what shows.
int revealedScroll(int value, int width, int start, int end)
{
    if (start < value)
        return start;
    if (end > value + width)
        return std::min(start, end - width);
    return value;
}

EditorTabStrip::EditorTabStrip(EditorTabContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_scrollMotion(0, [this] {
          m_scroll->horizontalScrollBar()->setValue(int(std::lround(m_scrollMotion.value())));
      })
{
    setObjectName(QStringLiteral("editor.tabs"));
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keys go to the tabs; the area around them is no stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The row is stretched to the viewport when its tabs need less room, which leaves the rest to
    // the filler as a drop target; when they need more, the row grows past the viewport and
    // scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_row = new QWidget;
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(2);
    m_filler = new StripFiller(m_context.tabs, m_row);
    m_rowLayout->addWidget(m_filler, 1);
    m_scroll->setWidget(m_row);
    // The scroll area fills its widget's ground, which makes the row opaque: the window then
    // leaves the area under it unpainted, and the fade blends the row over what was there.
    m_row->setAutoFillBackground(false);
    // The row is watched for moves and size changes, which shift the tabs' frames, and the
    // viewport for the wheel; eventFilter handles both.
    m_row->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);

    connect(&m_context.tabs, &EditorTabs::tabsChanged, this, &EditorTabStrip::rebuild);
    connect(&m_context.tabs, &EditorTabs::activeTabPathChanged, this, [this] {
        refresh();
        // The row lays the newly active tab out first.
        m_rowLayout->activate();
        revealActive(true);
    });
    connect(&m_context.tabs, &EditorTabs::dirtyTabsChanged, this, &EditorTabStrip::refresh);
    rebuild();
    // The sizes are not settled inside the constructor, so the first reveal waits for the event
    // loop and goes there without animation.
    QTimer::singleShot(0, this, [this] { revealActive(false); });
}

EditorTabStrip::~EditorTabStrip() = default;

void EditorTabStrip::focusTab(const QString& path)
{
    if (EditorTabView* view = tab(path)) {
        // Refreshed first, so that the tab has the focus policy and looks of the active tab before
        // the keys come to it. A path without a view is left alone.
        view->refresh();
        view->setFocus(Qt::OtherFocusReason);
    }
}

EditorTabView* EditorTabStrip::tab(const QString& path) const
{
    const auto found = m_views.find(path);
    return found == m_views.end() ? nullptr : found->second;
}

QList<EditorTabView*> EditorTabStrip::tabViews() const
{
    QList<EditorTabView*> list;
    // The layout is walked because it holds the order on screen, while m_views is sorted by path.
    // The filler fails the cast and is left out.
    for (int i = 0; i < m_rowLayout->count(); ++i)
        if (auto* view = qobject_cast<EditorTabView*>(m_rowLayout->itemAt(i)->widget()))
            list.append(view);
    return list;
}

// Matches the views to the model's list by path: views of tabs that are still there are kept with
// their hover and animation state, new ones are made, and the rest are deleted. The layout is then
// filled afresh in the list's order.
void EditorTabStrip::rebuild()
{
    const QList<EditorTab>& tabs = m_context.tabs.list();
    std::map<QString, EditorTabView*> kept;
    // Shown one by one inside a shown row, each new tab lays the whole row out again: the row
    // is hidden while they come and shown once.
    bool adds = false;
    for (const EditorTab& each : tabs)
        adds |= !tab(each.path);
    const bool rowShown = m_row->isVisible();
    if (adds && rowShown)
        m_row->hide();
    for (const EditorTab& each : tabs) {
        EditorTabView* view = tab(each.path);
        if (!view)
            view = new EditorTabView(each, m_context, m_row);
        // Each view still wanted is taken out of m_views, so what remains after the loop is
        // exactly the views of closed tabs.
        m_views.erase(each.path);
        kept[each.path] = view;
    }
    // The keys on a tab that closes go on to the active one: the strip keeps them.
    bool focusGoes = false;
    for (auto& [path, view] : m_views) {
        focusGoes |= view->hasFocus();
        delete view;
    }
    m_views = std::move(kept);
    while (m_rowLayout->count() > 0)
        delete m_rowLayout->takeAt(0);
    const QList<TabTitle> titles = EditorTitles::tabTitles(tabs);
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const EditorTab& each = tabs[i];
        EditorTabView* view = m_views[each.path];
        // Kept views are shown again too, since their titles are worked out from the whole list
        // and their tab data may have changed.
        view->show(each, titles[i]);
        view->setVisible(true);
        m_rowLayout->addWidget(view);
    }
    m_rowLayout->addWidget(m_filler, 1);
    if (adds && rowShown)
        m_row->show();
    // This comes after the row is shown again, because a hidden widget cannot take the focus at
    // once.
    if (const std::optional<QString>& active = m_context.tabs.activeTabPath(); focusGoes && active)
        focusTab(*active);
    // Deferred so that the layout has placed the tabs before they are measured. The strip is the
    // timer's receiver, so nothing is called once it is deleted.
    QTimer::singleShot(0, this, &EditorTabStrip::reportFrames);
}

void EditorTabStrip::refresh()
{
    for (auto& [path, view] : m_views)
        view->refresh();
    QTimer::singleShot(0, this, &EditorTabStrip::reportFrames);
}

void EditorTabStrip::revealActive(bool animated)
{
    const std::optional<QString>& path = m_context.tabs.activeTabPath();
    if (!path)
        return;
    if (EditorTabView* view = tab(*path)) {
        // A tab just added is not yet in the row's width nor in the bar's range: both are
        // brought up to date first, or the reveal stops short of the new tab.
        m_rowLayout->activate();
        // The row is at least as wide as the viewport: tabs needing 900 in a viewport of 600 make
        // it 900, tabs needing 400 make it 600.
        const QSize wanted(std::max(m_row->sizeHint().width(), m_scroll->viewport()->width()), m_scroll->viewport()->height());
        if (m_row->size() != wanted)
            m_row->resize(wanted);
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        // While a scroll is running, the next reveal is reckoned from where that scroll will end,
        // not from the halfway point on screen, so quick switches do not settle at a wrong place.
        const int from = m_scrollMotion.isRunning() ? int(std::lround(m_scrollMotion.target())) : bar->value();
        const int to = std::clamp(revealedScroll(from, m_scroll->viewport()->width(), view->x(), view->x() + view->width()),
                                  bar->minimum(), bar->maximum());
        if (!animated || !isVisible() || ReduceMotion::enabled()) {
            // The motion is moved along with the bar; a running one would otherwise go on and pull
            // the bar away again.
            m_scrollMotion.jumpTo(to);
            bar->setValue(to);
        } else if (to != from || m_scrollMotion.isRunning()) {
            // The animation is set to what the bar shows now, so it starts from there without a
            // jump, even in the middle of an earlier scroll.
            m_scrollMotion.jumpTo(bar->value());
            m_scrollMotion.animateTo(to, Curve::easeOut(0.2));
        }
    }
    QTimer::singleShot(0, this, &EditorTabStrip::reportFrames);
}

int EditorTabStrip::scrollValue() const { return m_scroll->horizontalScrollBar()->value(); }

int EditorTabStrip::scrollTarget() const
{
    // Where the strip will come to rest; equal to scrollValue when nothing is moving.
    return m_scrollMotion.isRunning() ? int(std::lround(m_scrollMotion.target())) : scrollValue();
}

void EditorTabStrip::reportFrames()
{
    if (!frameReporter())
        return;
    // Entries that are not tabs have keys starting with "#"; each tab is reported under its own
    // path.
    report(QStringLiteral("#tabStrip"), this);
    // The surface toggle shares the top row.
    if (const QWidget* toggle = parentWidget() ? parentWidget()->findChild<QWidget*>(QStringLiteral("surfaceToggle")) : nullptr)
        report(QStringLiteral("#surfaceToggle"), toggle);
    for (auto& [path, view] : m_views)
        report(path, view);
}

bool EditorTabStrip::eventFilter(QObject* watched, QEvent* event)
{
    // A vertical wheel, the only one most mice have, scrolls the strip sideways too.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        // Pixel deltas are used as they come. Otherwise one notch of 120 makes 40 pixels: a
        // vertical delta of -120 gives -40, and the strip moves 40 to the right. A sideways delta,
        // when there is one, wins over the vertical one.
        const int along = pixels.isNull() ? (angle.x() != 0 ? angle.x() : angle.y()) * 40 / 120
                                          : (pixels.x() != 0 ? pixels.x() : pixels.y());
        if (along != 0) {
            QScrollBar* bar = m_scroll->horizontalScrollBar();
            const int to = std::clamp(bar->value() - along, bar->minimum(), bar->maximum());
            // Stops a reveal still under way, which would otherwise scroll back against the wheel.
            m_scrollMotion.jumpTo(to);
            bar->setValue(to);
        }
        // Taken even when the strip cannot move further, so the scroll area does not handle the
        // same wheel event a second time.
        event->accept();
        return true;
    }
    // The report waits until the event has been handled, and the event itself is passed on, since
    // the row still needs it.
    if (watched == m_row && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                             event->type() == QEvent::LayoutRequest))
        QTimer::singleShot(0, this, &EditorTabStrip::reportFrames);
    return QWidget::eventFilter(watched, event);
}

void EditorTabStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    // The strip's trailing 18 points fade out.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_scroll->graphicsEffect());
    // The effect is made at the first resize and reused after that; only its mask depends on the
    // width and is set each time.
    if (!fade) {
        fade = new QGraphicsOpacityEffect(m_scroll);
        fade->setOpacity(1);
        m_scroll->setGraphicsEffect(fade);
    }
    // At a width of 300 the fade runs from 282 to 300, and everything left of 282 takes the opaque
    // first colour. In a strip narrower than the fade, it starts at 0.
    QLinearGradient gradient(QPointF(std::max(0, width() - fadeWidth), 0), QPointF(width(), 0));
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::transparent);
    fade->setOpacityMask(QBrush(gradient));
    reportFrames();
}

} // namespace wexly
