// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ToolsBar.h"

#include "domain/board/BoardMode.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/slides/SlideSize.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDatabases.h"
#include "models/board/CanvasInteraction.h"
#include "services/localization/UIText.h"
#include "ui/chrome/ChromeParts.h"
#include "ui/chrome/KeyCapsFilter.h"
#include "ui/chrome/ToolButton.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/design/Transition.h"
#include "ui/design/Motion.h"

#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>

namespace wexly {

namespace {

// Turns clicks on a row of tool buttons into changes of the board's CanvasInteraction, and shows
// that state back. A click goes through press, which changes the interaction and leaves the
// buttons alone; the interaction's signals then run refresh, which updates the buttons, slides the
// pill and creates or deletes the popups. The key caps and popups are children of the bar's
// parent, because they lie outside the bar's own rectangle. The bar therefore has to place them
// again when it moves and delete them when it goes.
constexpr CanvasTool allTools[] = {CanvasTool::select, CanvasTool::hand,    CanvasTool::note,   CanvasTool::shape,
                                   CanvasTool::text,   CanvasTool::frame,   CanvasTool::connect, CanvasTool::file,
                                   CanvasTool::part,   CanvasTool::table,   CanvasTool::mode,   CanvasTool::database,
                                   CanvasTool::comment};

// The key caps over the canvas, above the bar's buttons; the pointer passes through them.
class KeyCaps final : public QWidget {
public:
    // Both the height of this widget and the distance from a button's top up to its cap's top;
    // placeCaps uses it too, so the two stay in step.
    static constexpr int lift = 24;

    KeyCaps(ToolsBar& bar, QWidget* parent) : QWidget(parent), m_bar(bar), m_opacity(0, [this] { update(); })
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(QStringLiteral("toolKeyCaps"));
        // They come in with the shared lift; they go at once (the widget goes).
        if (ReduceMotion::enabled())
            m_opacity.jumpTo(1);
        else
            m_opacity.animateTo(1, Motion::lift());
    }

    // Clamped so that an animation value outside 0 to 1 does not reach the painter.
    double opacity() const { return std::clamp(m_opacity.value(), 0.0, 1.0); }

    // The cap of each button, in this widget's coordinates.
    QList<std::pair<QString, QRectF>> caps() const
    {
        // Worked out afresh on each paint from where the buttons are now, so no cap positions are
        // stored that could go stale.
        QList<std::pair<QString, QRectF>> out;
        const QFont font = Theme::font(10, QFont::DemiBold);
        for (const CanvasTool tool : ToolsBar::tools()) {
            const QString key = ToolsBar::keyCap(tool);
            ToolButton* button = m_bar.button(tool);
            // A label without a key in brackets, such as the database tool's, gets no cap.
            if (key.isEmpty() || !button)
                continue;
            // The button is a child of the bar and this widget is the bar's sibling, so the
            // position goes through global coordinates.
            const QRect frame(mapFromGlobal(button->mapToGlobal(QPoint(0, 0))), button->size());
            const double width = std::max(16.0, QFontMetricsF(font).horizontalAdvance(key) + 8);
            // Its top trailing corner 10 points in and 24 up from the button's: centred above it.
            out.append({key, QRectF(frame.right() + 1 - 10 - width, frame.top() - lift, width, 16)});
        }
        return out;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity());
        painter.setFont(Theme::font(10, QFont::DemiBold));
        for (const auto& [key, rect] : caps()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::resolve(Theme::text(), this));
            painter.drawRoundedRect(rect, 4, 4);
            painter.setPen(Theme::resolve(Theme::canvas(), this));
            painter.drawText(rect, Qt::AlignCenter, key);
        }
    }

private:
    ToolsBar& m_bar;
    Transition m_opacity;
};

} // namespace

// The active tool's highlight, one for the bar, under the buttons, so that it slides from the
// old button to the new one.
class ToolPill final : public QWidget {
public:
    // The slide starts at 1, its finished state, so the first button gets the pill without
    // movement.
    explicit ToolPill(QWidget* bar) : QWidget(bar), m_slide(1, [this] { update(); })
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The pill is not in the bar's layout, so it follows the bar's size by watching its resize
        // events.
        bar->installEventFilter(this);
        setGeometry(bar->rect());
        lower();
    }
    void moveTo(ToolButton* button)
    {
        // refresh calls this for changes that leave the tool alone, such as a new file count;
        // returning here keeps them from restarting a running slide.
        if (button == m_button)
            return;
        const bool animated = m_button && button && !ReduceMotion::enabled();
        // Must be read before m_button changes, as shown() depends on it. During a slide it gives
        // the halfway position, so a quick second switch continues from there instead of jumping.
        m_from = animated ? shown() : QRectF();
        m_button = button;
        if (animated) {
            m_slide.jumpTo(0);
            m_slide.animateTo(1, Motion::lift());
        } else {
            m_slide.jumpTo(1);
        }
        lower();
        update();
    }
    QRectF shown() const
    {
        if (!m_button)
            return {};
        // The target is read at each call, so the pill stays on its button when the layout moves
        // it. Adding pos() turns button coordinates into the bar's.
        const QRectF to = m_button->shapeRect().translated(m_button->pos());
        const double t = m_slide.value();
        if (t == 1 || m_from.isNull())
            return to;
        // From x 10 to x 54 at t 0.25 gives 10 + 44 * 0.25 = 21.
        const auto mixed = [t](double a, double b) { return a + (b - a) * t; };
        return QRectF(mixed(m_from.x(), to.x()), mixed(m_from.y(), to.y()), mixed(m_from.width(), to.width()),
                      mixed(m_from.height(), to.height()));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The event is only observed; returning false lets the bar handle its own resize.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        const QRectF pill = shown();
        if (pill.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::ink().withOpacity(0.12), this));
        painter.drawRoundedRect(pill, 7, 7);
    }

private:
    Transition m_slide;
    // Clears itself if the button is destroyed, after which shown() is empty and nothing is
    // painted.
    QPointer<ToolButton> m_button;
    QRectF m_from;
};

QList<CanvasTool> ToolsBar::tools()
{
    QList<CanvasTool> out;
    for (const CanvasTool tool : allTools) {
        // These two keep a label and a symbol but have no button, so button() returns null for
        // them.
        if (tool != CanvasTool::connect && tool != CanvasTool::part)
            out.append(tool);
    }
    return out;
}

// The key in the full-width brackets is also the source of the key cap, which keyCap splits out
// again; changing it here changes both the hover text and the cap.
QString ToolsBar::label(CanvasTool tool)
{
    switch (tool) {
    case CanvasTool::select: return QStringLiteral("選択（V）");
    case CanvasTool::hand: return QStringLiteral("手（H）");
    case CanvasTool::note: return QStringLiteral("付箋（N）");
    case CanvasTool::shape: return QStringLiteral("図形（S）");
    case CanvasTool::text: return QStringLiteral("テキスト（T）");
    case CanvasTool::frame: return QStringLiteral("フレーム（F）");
    case CanvasTool::connect: return QStringLiteral("線（X）");
    case CanvasTool::file: return QStringLiteral("ファイル（D）");
    case CanvasTool::part: return QStringLiteral("問い");
    case CanvasTool::table: return QStringLiteral("表（E）");
    case CanvasTool::mode: return QStringLiteral("モード（M）");
    case CanvasTool::database: return QStringLiteral("データベース");
    case CanvasTool::comment: return QStringLiteral("コメント（C）");
    }
    return {};
}

QString ToolsBar::symbol(CanvasTool tool)
{
    switch (tool) {
    case CanvasTool::select: return QStringLiteral("cursorarrow");
    case CanvasTool::hand: return QStringLiteral("hand.raised");
    case CanvasTool::note: return QStringLiteral("note.text");
    case CanvasTool::shape: return QStringLiteral("square.on.circle");
    case CanvasTool::text: return QStringLiteral("textformat");
    case CanvasTool::frame: return QStringLiteral("rectangle.dashed");
    case CanvasTool::connect: return QStringLiteral("arrow.right");
    case CanvasTool::file: return QStringLiteral("doc.badge.plus");
    case CanvasTool::part: return QStringLiteral("square.on.circle");
    case CanvasTool::table: return QStringLiteral("tablecells");
    case CanvasTool::mode: return QStringLiteral("flowchart");
    case CanvasTool::database: return QStringLiteral("externaldrive");
    case CanvasTool::comment: return QStringLiteral("bubble.left");
    }
    return {};
}

QString ToolsBar::keyCap(CanvasTool tool) { return HoverName::split(label(tool)).keys.value_or(QString()); }

ToolsBar::ToolsBar(ProjectModel& project, BoardModel& board, QWidget* parent)
    : ChromeBar(10, parent), m_project(project), m_board(board), m_keyCaps(new KeyCapsFilter(this))
{
    setObjectName(QStringLiteral("toolsBar"));
    for (const CanvasTool tool : tools()) {
        // Splits the row into three groups: select and hand, the tools that create things, and
        // comment.
        if (tool == CanvasTool::note || tool == CanvasTool::comment)
            row()->addWidget(barDivider(20, 4));
        auto* button = new ToolButton(tool, this);
        button->setSymbol(symbol(tool));
        button->setObjectName(QStringLiteral("tool.") + QString::number(int(tool)));
        HoverName::install(button, name(tool), HoverName::Edge::top);
        connect(button, &QAbstractButton::clicked, this, [this, button] { press(button->tool(), button->clickCount()); });
        if (tool == CanvasTool::mode) {
            // A right click starts placing a diagram mode directly, without opening the chooser
            // that a left click toggles.
            button->onContextMenu = [this] {
                QList<PopUpItem> items;
                for (const BoardMode mode : {BoardMode::flowchart, BoardMode::swimlane, BoardMode::tree,
                                             BoardMode::timeline, BoardMode::er})
                    items.append(PopUpItem::action(wexly::label(mode), [this, mode] {
                        interaction().beginPlacingMode(mode);
                    }));
                PopUpMenu::show(items);
            };
        }
        row()->addWidget(button);
        m_buttons.append(button);
    }
    // Made after the buttons, it would be stacked above them; its constructor lowers it beneath.
    m_pill = new ToolPill(this);
    CanvasInteraction& watched = interaction();
    // One slot serves these signals because refresh reads the whole state again, so it does not
    // matter which one fired or in what order.
    for (auto signal : {&CanvasInteraction::toolChanged, &CanvasInteraction::toolLockedChanged,
                        &CanvasInteraction::filePickerOpenChanged, &CanvasInteraction::modeChooserOpenChanged,
                        &CanvasInteraction::placingPathsChanged, &CanvasInteraction::placingModeChanged,
                        &CanvasInteraction::placingSlideChanged})
        connect(&watched, signal, this, &ToolsBar::refresh);
    connect(m_keyCaps, &KeyCapsFilter::showsKeysChanged, this, [this](bool shows) {
        if (shows && !m_caps && parentWidget()) {
            // Parented to the bar's parent, since a child of the bar would be clipped at the bar's
            // top edge. Without a parent no caps are made.
            m_caps = new KeyCaps(*this, parentWidget());
            placeCaps();
            m_caps->show();
        } else if (!shows && m_caps) {
            // Deleting clears the QPointer, so the next showing creates a new widget that fades in
            // from the start.
            delete m_caps.data();
        }
    });
    // Last, because it uses m_pill and the full list of buttons; it also picks up state that was
    // set before the signals were connected.
    refresh();
}

ToolsBar::~ToolsBar()
{
    // These are not children of the bar, so Qt does not delete them with it, and the caps hold a
    // reference to the bar. If the parent has already destroyed one, its pointer is null and the
    // delete does nothing.
    delete m_caps.data();
    delete m_filePicker.data();
    delete m_modeChooser.data();
}

// Dereferenced without a check: the board must have an interaction whenever the bar uses it.
CanvasInteraction& ToolsBar::interaction() const { return *m_board.interaction(); }

ToolButton* ToolsBar::button(CanvasTool tool) const
{
    for (ToolButton* button : m_buttons) {
        if (button->tool() == tool)
            return button;
    }
    return nullptr;
}

bool ToolsBar::showsKeys() const { return m_keyCaps->showsKeys(); }

QString ToolsBar::modeSymbol() const
{
    const CanvasInteraction& i = interaction();
    // A slide being placed is tested before a mode, here and in name, so the symbol and hover text
    // agree.
    if (i.placingSlide())
        return QStringLiteral("rectangle.on.rectangle.angled");
    if (!i.placingMode())
        return symbol(CanvasTool::mode);
    return wexly::symbol(*i.placingMode());
}

QString ToolsBar::name(CanvasTool tool) const
{
    if (tool != CanvasTool::mode)
        return label(tool);
    const CanvasInteraction& i = interaction();
    if (i.placingSlide())
        return UIText::l(QStringLiteral("スライド（%@）を置く（押すか、引いて大きさを決める）"),
                         {wexly::label(*i.placingSlide())});
    if (i.placingMode())
        return UIText::l(QStringLiteral("%@を置く（押すか、引いて大きさを決める）"), {wexly::label(*i.placingMode())});
    // The bar's mode button names the modes it offers.
    return QStringLiteral("フローチャート・スイムレーン・ツリー・タイムライン（M）");
}

void ToolsBar::press(CanvasTool tool, int clickCount)
{
    CanvasInteraction& i = interaction();
    if (tool == CanvasTool::mode) {
        // The mode button does not select a tool; it only opens or closes the chooser.
        i.setModeChooserOpen(!i.modeChooserOpen());
        return;
    }
    // Only a board that already holds databases gets the menu; with none, the press falls through
    // and selects the tool.
    if (tool == CanvasTool::database && !m_board.board().databases.isEmpty()) {
        ToolButton* face = button(tool);
        PopUpMenu::show(databaseMenu(), face ? face->mapToGlobal(QPoint(0, 0)) : QCursor::pos());
        return;
    }
    // Reached only when the file tool is already active; the press that first selects it goes on
    // to setTool.
    if (tool == CanvasTool::file && i.tool() == CanvasTool::file) {
        if (i.filePickerOpen())
            i.closeFilePicker();
        else
            i.openFilePicker();
        return;
    }
    const bool lockable = tool != CanvasTool::select && tool != CanvasTool::hand;
    // A double click on the note button arrives as two clicks: the first calls setTool with false,
    // the second has count 2 and calls it with true, which locks the tool. Select and hand are
    // passed false whatever the count.
    i.setTool(tool, clickCount >= 2 && lockable);
}

QRectF ToolsBar::pill() const { return m_pill ? m_pill->shown() : QRectF(); }

double ToolsBar::keyCapsOpacity() const
{
    // KeyCaps is local to this file, so the header holds it as a plain QWidget. The cast of a null
    // pointer is null, which gives 0 while no caps exist.
    const auto* caps = dynamic_cast<const KeyCaps*>(m_caps.data());
    return caps ? caps->opacity() : 0;
}

QList<PopUpItem> ToolsBar::databaseMenu()
{
    QList<PopUpItem> items{PopUpItem::action(UIText::l(QStringLiteral("新しいデータベース")), [this] {
        interaction().setTool(CanvasTool::database, false);
    })};
    items.append(PopUpItem::section(UIText::l(QStringLiteral("このボードのデータベース"))));
    const QPointer<BoardModel> board(&m_board);
    for (const BoardDatabase& database : m_board.board().databases) {
        // The entry keeps the id, not a reference into the list, because the list may have changed
        // by the time it is chosen.
        const QUuid id = database.id;
        // Another view of the same records, centred on the middle of what is shown.
        items.append(PopUpItem::action(database.name, [board, id] {
            if (!board)
                return;
            const Size size = ComponentRegistry::definition(NodeKind::database).defaultSize;
            // Read when the entry is chosen, not when the menu is built. With a centre of (1000,
            // 500) and a size of 400 by 300, the origin is (800, 350).
            const Point centre = board->visibleCenter();
            addDatabase(*board, {centre.x - size.width / 2, centre.y - size.height / 2}, id);
        }));
    }
    return items;
}

// Brings the buttons, pill and popups in line with the interaction. It can run any number of
// times: an unchanged pill stays put and an open popup is kept rather than built again.
void ToolsBar::refresh()
{
    const CanvasInteraction& i = interaction();
    ToolButton* active = nullptr;
    for (ToolButton* button : m_buttons)
        if (i.tool() == button->tool())
            active = button;
    m_pill->moveTo(active);
    for (ToolButton* button : m_buttons) {
        const CanvasTool tool = button->tool();
        const bool active = i.tool() == tool;
        // The last argument also lights the mode button while its chooser is open, although the
        // pill stays with the active tool.
        button->setActive(active, i.toolLocked(), active || (tool == CanvasTool::mode && i.modeChooserOpen()));
        if (tool == CanvasTool::mode) {
            button->setSymbol(modeSymbol());
            if (HoverName* hover = HoverName::of(button))
                hover->setName(name(tool));
        }
        // The list size is wider than an int, so it is capped before the conversion: 120000 paths
        // show as 99999.
        if (tool == CanvasTool::file)
            button->setCount(int(std::min<qsizetype>(i.placingPaths().size(), 99999)));
    }
    // The palette and the chooser above the bar, from the parts that build them.
    const ChromeParts& parts = ChromeParts::shared();
    // Built once per opening, and only if a factory is set and the bar has a parent. The factory
    // may return null, which leaves the pointer empty.
    if (i.filePickerOpen() && !m_filePicker && parts.filePicker && parentWidget()) {
        m_filePicker = parts.filePicker(m_project);
        if (m_filePicker)
            m_filePicker->setParent(parentWidget());
    } else if (!i.filePickerOpen() && m_filePicker) {
        delete m_filePicker.data();
    }
    if (i.modeChooserOpen() && !m_modeChooser && parts.modeChooser && parentWidget()) {
        m_modeChooser = parts.modeChooser(interaction());
        if (m_modeChooser)
            m_modeChooser->setParent(parentWidget());
    } else if (!i.modeChooserOpen() && m_modeChooser) {
        delete m_modeChooser.data();
    }
    placePopups();
}

void ToolsBar::placeCaps()
{
    if (!m_caps)
        return;
    // pos() is in the parent's coordinates, which the caps share. A bar at y 700 puts them from
    // 676 to 700, across its full width.
    m_caps->setGeometry(QRect(pos() - QPoint(0, KeyCaps::lift), QSize(width(), KeyCaps::lift)));
    m_caps->raise();
    m_caps->update();
}

void ToolsBar::placePopups()
{
    // Their bottom edges 8 points above the bar: the file palette at its trailing corner, the
    // chooser at its middle.
    if (m_filePicker) {
        const QSize size = m_filePicker->sizeHint();
        // With the bar ending at x 900 and its top at y 700, a palette of 320 by 400 goes to (580,
        // 292), so it ends at 900 and 692.
        m_filePicker->setGeometry(QRect(QPoint(geometry().right() + 1 - size.width(), y() - 8 - size.height()), size));
        // Needed after setParent, which hides a widget in Qt.
        m_filePicker->show();
        m_filePicker->raise();
    }
    if (m_modeChooser) {
        const QSize size = m_modeChooser->sizeHint();
        m_modeChooser->setGeometry(QRect(QPoint(geometry().center().x() - size.width() / 2, y() - 8 - size.height()), size));
        m_modeChooser->show();
        m_modeChooser->raise();
    }
}

void ToolsBar::showEvent(QShowEvent* event)
{
    ChromeBar::showEvent(event);
    // The window handle may not exist before the window is shown, so watching starts here and not
    // in the constructor.
    if (QWidget* top = window())
        m_keyCaps->watch(top->windowHandle());
}

void ToolsBar::hideEvent(QHideEvent* event)
{
    ChromeBar::hideEvent(event);
    m_keyCaps->watch(nullptr);
}

void ToolsBar::moveEvent(QMoveEvent* event)
{
    // The caps and popups are siblings of the bar, so they do not move with it and have to be
    // placed again.
    ChromeBar::moveEvent(event);
    placeCaps();
    placePopups();
}

} // namespace wexly
