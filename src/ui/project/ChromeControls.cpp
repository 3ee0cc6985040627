// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/ChromeControls.h"

#include "domain/content/FrameLabel.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectModel.h"
#include "services/localization/UIText.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

namespace wexly {

namespace {

// Paints and drives the small controls of the window's chrome: icon buttons, panel toggles, the
// surface switch, the present button and the capsules that group some of them. Clicks go out to
// ProjectModel or ProjectWindowParts, and the refresh() methods bring state back for the next
// paint. The helpers at the top supply the common fonts, colours, badges and dots. SymbolButton
// draws the icon and then calls paintOver(), where a subclass adds its marks, while the capsules
// take their size from the controls put into them.
QFont systemFont(double size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

QColor color(const ThemeColor& themeColor, const QWidget* widget, double opacity = 1)
{
    QColor out = Theme::resolve(themeColor, widget);
    out.setAlphaF(float(out.alphaF() * opacity));
    return out;
}

// A count on a capsule of at least `minimum` points, centred on `centre`.
void paintBadge(QPainter& painter, const QWidget* widget, QPointF centre, int count, double fontSize,
                double padding, double minimum)
{
    const QFont font = systemFont(fontSize, QFont::Bold);
    const QString text = UIText::l(QStringLiteral("%lld"), {count});
    // The box never gets narrower than it is high, so a short count sits in a circle. With a
    // minimum of 13 and a padding of 3.5, a text 10 wide makes it 17 wide.
    const double w = std::max(minimum, QFontMetricsF(font).horizontalAdvance(text) + 2 * padding);
    const QRectF box(centre.x() - w / 2, centre.y() - minimum / 2, w, minimum);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(Theme::aiFill(), widget));
    painter.drawRoundedRect(box, minimum / 2, minimum / 2);
    painter.setPen(color(Theme::onAI(), widget));
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text);
}

void paintDot(QPainter& painter, const QWidget* widget, QPointF centre, const QColor& fill)
{
    // The ring in the base colour sets the dot off from the icon under it. Half of the pen lies
    // outside the outline, so the dot reaches 4.25 from its centre.
    painter.setPen(QPen(color(Shell::base(), widget), 1.5));
    painter.setBrush(fill);
    painter.drawEllipse(centre, 3.5, 3.5);
}

} // namespace

// Leaves the painter without a pen and with the glass brush, so a caller that goes on drawing has
// to set its own.
void paintCapsule(QPainter& painter, const QRectF& rect, double radius, const QWidget* widget)
{
    // The theme is judged by its text colour: light text means a dark background.
    const bool dark = Theme::resolve(Theme::text(), widget).lightness() > 128;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glassFill(dark));
    // A radius above half the shorter side is cut down: 16 on a rectangle 28 high becomes 14,
    // which gives fully round ends.
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    painter.drawRoundedRect(rect, r, r);
}

// ---- SymbolButton

SymbolButton::SymbolButton(const QString& symbol, double size, double fontSize, QWidget* parent)
    : QAbstractButton(parent), m_fontSize(fontSize), m_symbol(symbol), m_size(size)
{
    setFixedSize(int(size), int(size));
    setCursor(Qt::ArrowCursor);
}

void SymbolButton::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Eases from the tool colour to the text colour as the pointer arrives.
    const QColor rest = color(Theme::toolIcon(), this), hovered = color(Theme::text(), this);
    const double t = m_hover.value();
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    // Alpha is mixed along with the colour channels. A quarter of the way in, a channel going from
    // 0.4 to 0.8 stands at 0.5.
    const QColor tint = QColor::fromRgbF(mix(rest.redF(), hovered.redF()), mix(rest.greenF(), hovered.greenF()),
                                         mix(rest.blueF(), hovered.blueF()), mix(rest.alphaF(), hovered.alphaF()));
    SymbolIcon::paint(painter, QRectF(rect()), m_symbol, tint, m_fontSize);
    // Comes last so that a subclass's marks lie over the icon.
    paintOver(painter);
}

void SymbolButton::enterEvent(QEnterEvent*)
{
    // The flag flips at once while m_hover glides, so the tint trails the pointer a little.
    m_hovered = true;
    m_hover.animateTo(1, Motion::hover());
}

void SymbolButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_hover.animateTo(0, Motion::hover());
}

// ---- PanelToggle

PanelToggle::PanelToggle(PanelSide side, ProjectModel& model, ProjectWindowParts& parts, QWidget* parent)
    : SymbolButton(QString(), 28, 13, parent), m_side(side), m_model(model), m_parts(parts)
{
    setObjectName(side == PanelSide::left ? QStringLiteral("leftToggle") : QStringLiteral("rightToggle"));
    connect(this, &QAbstractButton::clicked, this, [this] { m_model.togglePanel(m_side); });
    // The base class was given an empty symbol; this first refresh supplies the icon and the name.
    refresh();
}

bool PanelToggle::isOpen() const { return m_side == PanelSide::left ? m_model.leftOpen() : m_model.rightOpen(); }

// An open panel does not count as peeking, even if the model names its side.
bool PanelToggle::isPeek() const { return m_model.peeking() == m_side && !isOpen(); }

// Both help() and mark() ask here, so the hint's text and the dot agree.
bool PanelToggle::showsUpdate() const
{
    return m_side == PanelSide::left && !isOpen() && !isPeek() && m_parts.updatePending();
}

QString PanelToggle::help() const
{
    if (isPeek())
        return UIText::l(QStringLiteral("固定する"));
    // A closed left panel with an update pending reads 開く：左パネル（⌃⌘S） · アップデートがあります.
    QString text = UIText::l(isOpen() ? QStringLiteral("閉じる：") : QStringLiteral("開く：")) +
                   UIText::l(m_side == PanelSide::left ? QStringLiteral("左パネル（⌃⌘S）")
                                                      : QStringLiteral("右パネル（⌃⌘I）"));
    if (showsUpdate())
        text += QStringLiteral(" · ") + UIText::l(QStringLiteral("アップデートがあります"));
    return text;
}

// At most one mark is shown. On the right, unseen placements outrank the session's state while the
// panel is closed; opening it drops the badge and lets the state dot through.
PanelToggle::Mark PanelToggle::mark() const
{
    if (m_side == PanelSide::left)
        return showsUpdate() ? Mark::updateDot : Mark::none;
    if (m_parts.unseenPlacements() >= 1 && !isOpen())
        return Mark::badge;
    const SessionState state = m_parts.currentSessionState();
    if (state == SessionState::running || state == SessionState::waiting)
        return Mark::stateDot;
    return Mark::none;
}

void PanelToggle::refresh()
{
    setSymbol(isPeek() ? QStringLiteral("pin")
                       : (m_side == PanelSide::left ? QStringLiteral("sidebar.left") : QStringLiteral("sidebar.right")));
    const QString name = help();
    HoverName* hover = HoverName::of(this);
    // An existing hover name is renamed, so repeated refreshes do not install another one.
    if (!hover)
        HoverName::install(this, name);
    else
        hover->setName(name);
    setAccessibleName(name);
    update();
}

void PanelToggle::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class opens its own, because a widget
        // can have only one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (showsChip())
            paintCapsule(painter, QRectF(rect()), 8, this);
        if (isHovered()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color(Theme::ink(), this, 0.08));
            painter.drawRoundedRect(QRectF(rect()), 7, 7);
        }
    }
    SymbolButton::paintEvent(event);
}

void PanelToggle::paintOver(QPainter& painter)
{
    // Marks are placed from the top right corner: on a button of 28 points a badge is centred at
    // (25.5, 3.5) and a dot at (25.5, 6.5).
    const QPointF corner(width(), 0);
    switch (mark()) {
    case Mark::none:
        break;
    case Mark::badge:
        paintBadge(painter, this, corner + QPointF(4 - 6.5, -3 + 6.5), m_parts.unseenPlacements(), 8.5, 3.5, 13);
        break;
    case Mark::stateDot:
        paintDot(painter, this, corner + QPointF(1 - 3.5, 3 + 3.5),
                 color(Theme::stateColor(m_parts.currentSessionState()), this));
        break;
    case Mark::updateDot:
        paintDot(painter, this, corner + QPointF(1 - 3.5, 3 + 3.5), color(Theme::aiFill(), this));
        break;
    }
}

// ---- SurfaceToggle

class SurfaceToggle::Segment : public QAbstractButton {
public:
    Segment(const QString& title, Surface surface, SurfaceToggle& toggle)
        : QAbstractButton(&toggle), m_surface(surface), m_toggle(toggle)
    {
        // Stored translated, so sizeHint() measures the words that are drawn.
        setText(UIText::l(title));
        setFixedHeight(24);
    }
    bool selected = false;
    int badge = 0;
    QSize sizeHint() const override
    {
        // Measured in the medium weight even when the segment is drawn in the normal one, so its
        // width does not change with the selection.
        const QFont font = systemFont(12, QFont::Medium);
        return {int(std::ceil(QFontMetricsF(font).horizontalAdvance(text()))) + 24, 24};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(systemFont(12, selected ? QFont::Medium : QFont::Normal));
        painter.setPen(color(selected ? Theme::text() : Theme::text2(), this));
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (badge >= 1)
            paintBadge(painter, this, QPointF(width() - 7.5 + 6, 7.5 - 6), badge, 9, 4, 15);
    }

private:
    Surface m_surface;
    SurfaceToggle& m_toggle;
};

SurfaceToggle::SurfaceToggle(ProjectModel& model, ProjectWindowParts& parts, QWidget* parent)
    : QWidget(parent), m_model(model), m_parts(parts)
{
    setObjectName(QStringLiteral("surfaceToggle"));
    m_board = new Segment(QStringLiteral("ボード"), Surface::board, *this);
    m_editor = new Segment(QStringLiteral("エディタ"), Surface::editor, *this);
    m_board->setObjectName(QStringLiteral("boardSegment"));
    m_editor->setObjectName(QStringLiteral("editorSegment"));
    HoverName::install(m_board, QStringLiteral("ボード面（⌘1）"));
    HoverName::install(m_editor, QStringLiteral("エディタ面（⌘2）"));
    connect(m_board, &QAbstractButton::clicked, this, [this] { m_model.setSurface(Surface::board); });
    connect(m_editor, &QAbstractButton::clicked, this, [this] { m_model.setSurface(Surface::editor); });
    // Positions are worked out once, here, and the widget is fixed to them: segments 60 and 70
    // wide give 2 + 60 + 2 + 70 + 2 = 136.
    const QSize b = m_board->sizeHint(), e = m_editor->sizeHint();
    m_board->setGeometry(2, 2, b.width(), 24);
    m_editor->setGeometry(2 + b.width() + 2, 2, e.width(), 24);
    setFixedSize(2 + b.width() + 2 + e.width() + 2, 28);
    // Puts the highlight in place without motion, so the switch does not slide when it first
    // appears.
    m_selection.jumpTo(model.surface() == Surface::editor ? 1 : 0);
    // Also while the band that holds it is on its way out.
    connect(&model, &ProjectModel::surfaceChanged, this, [this] { refresh(); });
    refresh();
}

// Both position and width are interpolated, as the segments may differ in width. With the board at
// 2, 60 wide, and the editor at 64, 70 wide, halfway gives 33 and a width of 65.
QRectF SurfaceToggle::selectionFrame() const
{
    const QRectF from(m_board->geometry()), to(m_editor->geometry());
    const double t = m_selection.value();
    return QRectF(from.x() + (to.x() - from.x()) * t, from.y(), from.width() + (to.width() - from.width()) * t,
                  from.height());
}

// The highlight is painted on the parent, and child widgets are drawn over it, so the segments'
// text stays on top.
void SurfaceToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(Theme::ink(), this, 0.14));
    painter.drawRoundedRect(selectionFrame(), 12, 12);
}

QAbstractButton* SurfaceToggle::segment(Surface surface) const
{
    return surface == Surface::board ? static_cast<QAbstractButton*>(m_board) : m_editor;
}

void SurfaceToggle::refresh()
{
    const Surface surface = m_model.surface();
    m_board->selected = surface == Surface::board;
    m_editor->selected = surface == Surface::editor;
    // While the switch is hidden the highlight jumps, since nobody would see it slide.
    m_selection.animateTo(m_editor->selected ? 1 : 0, isVisible() ? Motion::panel() : Curve::immediate());
    // A negative count is treated as none. The board segment alone carries the badge.
    m_badge = std::max(0, m_parts.unseenPlacements());
    m_board->badge = m_badge;
    m_board->update();
    m_editor->update();
    update();
}

// ---- PresentButton

PresentButton::PresentButton(ProjectModel& model, ProjectWindowParts& parts, QWidget* parent)
    : QAbstractButton(parent), m_model(model), m_parts(parts)
{
    setObjectName(QStringLiteral("board.present"));
    setAccessibleName(UIText::l(QStringLiteral("発表")));
    connect(this, &QAbstractButton::clicked, this, [this] { clicked(); });
    refresh();
}

void PresentButton::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    // The size hint depends on m_compact, so whatever lays the button out has to be told; update()
    // alone would repaint at the old size.
    updateGeometry();
    update();
}

void PresentButton::refresh()
{
    // Counts the decks that have slides: two decks, one of them empty, make 1. The number settles
    // the hint, the room for the menu indicator and what a click does.
    m_deckCount = 0;
    if (const BoardModel* boardModel = m_model.boardModel()) {
        const Board& board = boardModel->board();
        for (const BoardNode& deck : decks(board))
            m_deckCount += slides(board, deck.id).isEmpty() ? 0 : 1;
    }
    const QString help =
        m_deckCount == 0 ? QStringLiteral("発表する（資料を作ると、ここから発表できます）")
        : m_deckCount == 1 ? QStringLiteral("発表する（⌥⌘P）")
                           : QStringLiteral("発表する資料を選ぶ（⌥⌘P で選んでいる資料を発表）");
    if (HoverName* hover = HoverName::of(this))
        hover->setName(help);
    else
        HoverName::install(this, help);
}

QSize PresentButton::sizeHint() const
{
    // The icon is a square as high as its font's line. paintEvent() uses the same paddings, so
    // change both together. With a line of 16 and a label 24 wide, the compact width is 40, the
    // full one 69, and 83 with the indicator.
    double w = 12 + QFontMetricsF(systemFont(10, QFont::DemiBold)).height() + 12;
    if (!m_compact)
        w += 5 + QFontMetricsF(systemFont(12, QFont::Medium)).horizontalAdvance(UIText::l(QStringLiteral("発表")));
    if (m_deckCount >= 1)
        w += 14; // the menu indicator
    return {int(std::ceil(w)), 28};
}

void PresentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCapsule(painter, QRectF(rect()), 14, this);
    const QColor ink = color(Theme::toolIcon(), this);
    const double icon = QFontMetricsF(systemFont(10, QFont::DemiBold)).height();
    SymbolIcon::paint(painter, QRectF(12, (height() - icon) / 2, icon, icon), QStringLiteral("play.fill"), ink, 10,
                      QFont::DemiBold);
    if (!m_compact) {
        painter.setFont(systemFont(12, QFont::Medium));
        painter.setPen(ink);
        painter.drawText(QRectF(12 + icon + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         UIText::l(QStringLiteral("発表")));
    }
    if (m_deckCount >= 1)
        SymbolIcon::paint(painter, QRectF(width() - 12 - 8, (height() - 8) / 2.0, 8, 8),
                          QStringLiteral("chevron.down"), ink, 8);
}

void PresentButton::clicked()
{
    // The board may have changed since the last refresh, and the count decides between starting at
    // once and opening the menu.
    refresh();
    if (m_deckCount == 1) {
        m_parts.startPresentation(m_model.selectedSlideID(), ProjectWindowParts::ShowStyle::fullScreen);
        return;
    }
    QMenu* menu = buildMenu(this);
    // The menu's parent is the button, so without this closed menus would pile up until the button
    // goes. popup() returns at once, which rules out a menu on the stack.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
}

QMenu* PresentButton::buildMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("presentMenu"));
    const BoardModel* boardModel = m_model.boardModel();
    // Gathered anew because the entries need the decks themselves and not just m_deckCount.
    QList<BoardNode> withSlides;
    if (boardModel)
        for (const BoardNode& deck : decks(boardModel->board()))
            if (!slides(boardModel->board(), deck.id).isEmpty())
                withSlides.append(deck);
    // The actions run after this method has returned, so they capture pointers and ids by value
    // and no references to locals.
    ProjectWindowParts* parts = &m_parts;
    // Without slides the menu explains itself in a disabled line and offers two ways to get some.
    if (withSlides.isEmpty()) {
        menu->addAction(UIText::l(QStringLiteral("このボードには、まだ資料（スライド）がありません")))->setEnabled(false);
        menu->addAction(UIText::l(QStringLiteral("スライドを置く")), menu, [parts] { parts->placeFirstSlide(); });
        ProjectModel* model = &m_model;
        menu->addAction(UIText::l(QStringLiteral("AI に資料を頼む")), menu, [parts, model] {
            parts->prefillComposer(UIText::l(QStringLiteral("このボードの内容で、発表用の資料（スライド）を作って。")));
            // togglePanel() would close a panel that is already open.
            if (!model->rightOpen())
                model->togglePanel(PanelSide::right);
        });
        return menu;
    }
    // boardModel cannot be null here: without it withSlides stays empty and the method has already
    // returned.
    const Board& board = boardModel->board();
    const std::optional<QUuid> selected = m_model.selectedSlideID();
    if (selected) {
        // The selected id may belong to no node or to something other than a slide. The entry
        // appears only when a slide number is found; for 3 it reads 3 枚目から発表.
        const BoardNode* node = board.node(*selected);
        if (node && isSlide(*node)) {
            if (const std::optional<int> number = slideNumber(board, *selected)) {
                const QUuid id = *selected;
                menu->addAction(UIText::l(QStringLiteral("%lld 枚目から発表"), {*number}), menu, [parts, id] {
                    parts->startPresentation(id, ProjectWindowParts::ShowStyle::fullScreen);
                });
                menu->addSeparator();
            }
        }
    }
    for (const BoardNode& deck : withSlides) {
        const QUuid id = deck.id;
        const int count = int(slides(board, deck.id).size());
        menu->addAction(UIText::l(QStringLiteral("%@（%lld 枚）"), {FrameLabel::title(deck), count}), menu,
                        [parts, id] { parts->startPresentation(id, ProjectWindowParts::ShowStyle::fullScreen); });
    }
    menu->addSeparator();
    // A single deck needs no submenu, and its windowed show gets the selection, which may be
    // empty. With several, the chosen deck's id is passed.
    if (withSlides.size() == 1) {
        menu->addAction(UIText::l(QStringLiteral("ウィンドウで発表する（画面共有用）")), menu, [parts, selected] {
            parts->startPresentation(selected, ProjectWindowParts::ShowStyle::windowed);
        });
    } else {
        QMenu* windowed = menu->addMenu(UIText::l(QStringLiteral("ウィンドウで発表（画面共有用）")));
        for (const BoardNode& deck : withSlides) {
            const QUuid id = deck.id;
            windowed->addAction(FrameLabel::title(deck), menu,
                                [parts, id] { parts->startPresentation(id, ProjectWindowParts::ShowStyle::windowed); });
        }
    }
    return menu;
}

// ---- settings and help

SettingsButton::SettingsButton(ProjectWindowParts& parts, QWidget* parent)
    : SymbolButton(QStringLiteral("gearshape"), 28, 12.5, parent)
{
    setObjectName(QStringLiteral("settings.open"));
    HoverName::install(this, QStringLiteral("設定（⌘,）"));
    setAccessibleName(UIText::l(QStringLiteral("設定")));
    // The capture refers to the parts object itself and not to the parameter, so that object must
    // outlive the button.
    connect(this, &QAbstractButton::clicked, this, [&parts] { parts.openWindow(QStringLiteral("settings")); });
}

HelpButton::HelpButton(ProjectWindowParts& parts, QWidget* parent)
    : SymbolButton(QStringLiteral("questionmark.circle"), 28, 12.5, parent), m_parts(parts)
{
    setObjectName(QStringLiteral("help.menu"));
    HoverName::install(this, QStringLiteral("ヘルプ"));
    setAccessibleName(UIText::l(QStringLiteral("ヘルプ")));
    connect(this, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = buildMenu(this);
        // A new menu is built for each click and frees itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

QMenu* HelpButton::buildMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("helpMenu"));
    ProjectWindowParts* parts = &m_parts;
    menu->addAction(UIText::l(QStringLiteral("Wexly のドキュメント")), menu,
                    [parts] { parts->openSite(QStringLiteral("/docs/")); });
    menu->addAction(UIText::l(QStringLiteral("変更履歴")), menu,
                    [parts] { parts->openSite(QStringLiteral("/docs/changelog/")); });
    menu->addSeparator();
    menu->addAction(UIText::l(QStringLiteral("キーボードショートカット")), menu,
                    [parts] { parts->openSettingsPage(QStringLiteral("keys")); });
    menu->addSeparator();
    menu->addAction(UIText::l(QStringLiteral("お問い合わせ…")), menu, [parts] {
        // The topic is set first, so that it is in place when the window opens. The bug entry
        // opens the same window with another topic.
        parts->setReportTopic(QStringLiteral("question"));
        parts->openWindow(QStringLiteral("report"));
    });
    menu->addAction(UIText::l(QStringLiteral("不具合を報告…")), menu, [parts] {
        parts->setReportTopic(QStringLiteral("bug"));
        parts->openWindow(QStringLiteral("report"));
    });
    return menu;
}

// ---- capsules

Capsule::Capsule(QWidget* parent) : QWidget(parent) {}

// The capsule becomes the control's parent and so its owner, which is why controls can be created
// without one. They stand from left to right in the order they were added.
void Capsule::add(QWidget* control)
{
    control->setParent(this);
    m_controls.append(control);
    setFixedSize(sizeHint());
}

QSize Capsule::sizeHint() const
{
    // The 4 is the padding of 2 at both ends, and 28 is the least height, which also holds for an
    // empty capsule.
    int w = 4, h = 28;
    for (const QWidget* control : m_controls) {
        const QSize size = control->sizeHint().isValid() ? control->sizeHint() : control->size();
        w += size.width();
        h = std::max(h, size.height());
    }
    return {w, h};
}

void Capsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCapsule(painter, QRectF(rect()), 16, this);
}

void Capsule::resizeEvent(QResizeEvent*)
{
    int x = 2;
    for (QWidget* control : m_controls) {
        // Must pick the size as sizeHint() does; then the last control ends 2 points before the
        // right edge.
        const QSize size = control->sizeHint().isValid() ? control->sizeHint() : control->size();
        control->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
        x += size.width();
    }
}

HelpCapsule::HelpCapsule(ProjectWindowParts& parts, QWidget* parent) : Capsule(parent)
{
    setObjectName(QStringLiteral("helpCapsule"));
    add(new SettingsButton(parts));
    add(new HelpButton(parts));
}

TerminalCapsule::TerminalCapsule(ProjectModel&, ProjectWindowParts& parts, QWidget* parent) : Capsule(parent)
{
    setObjectName(QStringLiteral("terminalCapsule"));
    QWidget* toggle = parts.make(ProjectWindowParts::Piece::terminalToggle, this);
    // Has to come before add(), which measures the control and falls back on its current size when
    // the hint is invalid.
    if (!toggle->sizeHint().isValid())
        toggle->resize(28, 28);
    add(toggle);
}

} // namespace wexly
