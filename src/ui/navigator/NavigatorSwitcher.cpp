// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/NavigatorSwitcher.h"

#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/HoverName.h"
#include "ui/design/Motion.h"
#include "ui/design/Theme.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>

namespace wexly {

namespace {

// Shows the navigator's modes as a strip of pills, with a sliding background behind the current
// one and a change count on source control. WindowLayout owns the mode: a click only calls
// toggleNavigator, and the pills, the accessibility state and the slide all react to
// navigatorModeChanged. Two animations run apart from each other, the strip's m_slide for the
// background and each pill's m_badgeScale for its badge. The count is pulled through a callback
// whenever git or the source-control model signals a change.
constexpr int pillHeight = 28;

// The name becomes part of the pill's object name, such as "navigator.switch.search", so changing
// one breaks any lookup by that name.
QString switcherName(NavigatorMode mode)
{
    switch (mode) {
    case NavigatorMode::tree: return QStringLiteral("tree");
    case NavigatorMode::search: return QStringLiteral("search");
    case NavigatorMode::sourceControl: return QStringLiteral("sourceControl");
    case NavigatorMode::references: return QStringLiteral("references");
    case NavigatorMode::problems: return QStringLiteral("problems");
    }
    return {};
}

// One pill: the selection or hover fill, the symbol and, on source control, the badge.
class PillButton final : public QAbstractButton {
public:
    PillButton(const NavigatorSwitcher::Pill& pill, WindowLayout& layout, std::function<std::optional<QString>()> badge,
               QWidget* parent)
        : QAbstractButton(parent), m_pill(pill), m_layout(layout), m_badge(std::move(badge)), m_badgeScale(0, [this] { update(); })
    {
        setObjectName(QStringLiteral("navigator.switch.") + switcherName(pill.mode));
        setFixedHeight(pillHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt repaint the pill when the pointer enters or leaves, which paintEvent needs
        // because it asks underMouse() instead of keeping a flag.
        setAttribute(Qt::WA_Hover);
        setCheckable(false);
    }

    QSize sizeHint() const override { return {40, pillHeight}; }

    // A badge that comes grows from nothing on the badge spring, one that goes shrinks away
    // showing its last count; a changed count is drawn at once.
    void followBadge()
    {
        const std::optional<QString> now = m_badge ? m_badge() : std::nullopt;
        if (now)
            m_shownBadge = *now;
        const double target = now ? 1 : 0;
        // The constructor's first call falls here, because the pill is not visible yet: a count
        // that exists from the start appears at full size without growing.
        if (!isVisible() || ReduceMotion::enabled())
            m_badgeScale.jumpTo(target);
        else
            m_badgeScale.animateTo(target, Curve::spring(Spring{0.5, 0.85, 0}));
        // Needed even when the scale already stands at its target: going from 3 to 4 changes only
        // the text.
        update();
    }
    double badgeScale() const { return m_badgeScale.value(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The current pill's background is the strip's, which slides between pills.
        const bool current = m_layout.navigatorMode() == m_pill.mode;
        if (!current && underMouse()) {
            QColor fill = Theme::resolve(Theme::ink(), this);
            fill.setAlphaF(0.04);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(shape, fill);
        }
        const QColor ink = Theme::resolve(current ? Theme::text() : Theme::text2(), this);
        const QIcon icon = SymbolIcon::icon(QString::fromLatin1(m_pill.symbol), ink, 12.5);
        const QRect symbol(width() / 2 - 8, height() / 2 - 8, 16, 16);
        icon.paint(&p, symbol);
        const double scale = m_badgeScale.value();
        // Nothing is drawn at scale 0, nor if the spring swings below it.
        if (scale <= 0 || m_shownBadge.isEmpty())
            return;
        const QString* badge = &m_shownBadge;
        QFont font = Theme::font(8.5, QFont::Bold);
        p.setFont(font);
        const int textWidth = QFontMetrics(font).horizontalAdvance(*badge);
        // One digit 5 wide would need 12 and is raised to 13, which with the corner radius of 6.5
        // gives a circle. "99+" at 18 wide gives a capsule of 25.
        const QSizeF size(std::max(13.0, textWidth + 7.0), 13);
        const QPointF corner(symbol.right() + 11 - size.width() / 2, symbol.top() - 6 - size.height() / 2);
        const QRectF capsule(corner, size);
        // Moving the origin to the capsule's centre and back makes the badge grow from its middle
        // instead of from the pill's corner.
        p.translate(capsule.center());
        p.scale(scale, scale);
        p.translate(-capsule.center());
        // The spring may pass 1 on its way. The size is allowed to follow it, but opacity has to
        // stay between 0 and 1.
        p.setOpacity(std::clamp(scale, 0.0, 1.0));
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::resolve(Theme::aiFill(), this));
        p.drawRoundedRect(capsule, 6.5, 6.5);
        p.setPen(Theme::resolve(Theme::onAI(), this));
        p.drawText(capsule, Qt::AlignCenter, *badge);
    }

private:
    NavigatorSwitcher::Pill m_pill;
    WindowLayout& m_layout;
    std::function<std::optional<QString>()> m_badge;
    QString m_shownBadge;
    Transition m_badgeScale;
};

} // namespace

// The list is built once and its order is the order on screen. The references and problems modes
// have no entry, so pill() finds nothing for them and the strip shows no selection.
const QList<NavigatorSwitcher::Pill>& NavigatorSwitcher::pills()
{
    static const QList<Pill> list{
        {NavigatorMode::tree, "doc.on.doc", "ファイル", "ファイルとボード（⇧⌘E）"},
        {NavigatorMode::search, "magnifyingglass", "検索", "検索（⇧⌘F）"},
        {NavigatorMode::sourceControl, "arrow.triangle.branch", "ソース管理", "ソース管理（⇧⌘B）"},
    };
    return list;
}

namespace {

// 0 gives no badge, 99 gives "99" and 100 gives "99+", which bounds the badge's width.
std::optional<QString> countBadge(qsizetype n)
{
    if (n < 1)
        return std::nullopt;
    return n < 100 ? QString::number(n) : QStringLiteral("99+");
}

} // namespace

std::optional<QString> NavigatorSwitcher::badge(NavigatorMode mode, bool isRepository,
                                                const std::optional<GitRepository::Status>& status, int quickFiles)
{
    if (mode != NavigatorMode::sourceControl || !isRepository)
        return std::nullopt;
    // Conflicted files are added to the merged items: 3 items and 1 conflict give "4". Until there
    // is a status, the quick file count stands in for both.
    return countBadge(status ? SourceControlModel::items(status).size() + status->conflicted.size() : quickFiles);
}

// Both git and sourceControl may be null; their signals are then not connected and badgeText()
// copes without them. The slide starts at 1, its resting value, so the first background is drawn
// in place.
NavigatorSwitcher::NavigatorSwitcher(WindowLayout& layout, GitStatus* git, SourceControlModel* sourceControl, QWidget* parent)
    : QWidget(parent), m_layout(layout), m_git(git), m_sourceControl(sourceControl), m_shownMode(layout.navigatorMode()),
      m_slide(1, [this] { update(); })
{
    setObjectName(QStringLiteral("navigator.switcher"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 6);
    row->setSpacing(2);
    for (const Pill& pill : pills()) {
        auto* button = new PillButton(pill, layout, [this, mode = pill.mode] { return mode == NavigatorMode::sourceControl ? badgeText() : std::nullopt; },
                                      this);
        HoverName::install(button, QString::fromUtf8(pill.help), HoverName::Edge::bottom);
        button->setAccessibleName(UIText::l(QString::fromUtf8(pill.label)));
        // The state is asked from the layout each time instead of being stored, so it cannot drift
        // from the mode; the notification below only says that it changed.
        AccessibleTraits::setSelected(button, [&layout, mode = pill.mode] { return layout.navigatorMode() == mode; });
        connect(button, &QAbstractButton::clicked, this, [this, mode = pill.mode] { m_layout.toggleNavigator(mode); });
        row->addWidget(button, 1);
        m_pills.append(button);
    }
    // The cast holds because m_pills is filled only with PillButton objects in the loop above.
    // followBadge() ends in an update, so on a mode change this also redraws each symbol in its
    // new colour.
    const auto repaint = [this] {
        for (QAbstractButton* pill : m_pills)
            static_cast<PillButton*>(pill)->followBadge();
    };
    connect(&layout, &WindowLayout::navigatorModeChanged, this, repaint);
    connect(&layout, &WindowLayout::navigatorModeChanged, this, [this] {
        for (QAbstractButton* pill : m_pills)
            AccessibleTraits::notifySelection(pill);
    });
    connect(&layout, &WindowLayout::navigatorModeChanged, this, &NavigatorSwitcher::slideSelection);
    if (m_git) {
        connect(m_git, &GitStatus::filesChanged, this, repaint);
        connect(m_git, &GitStatus::isRepositoryChanged, this, repaint);
        connect(m_git, &GitStatus::versionChanged, this, &NavigatorSwitcher::refreshSourceControl);
    }
    if (m_sourceControl)
        connect(m_sourceControl, &SourceControlModel::statusChanged, this, repaint);
    repaint();
}

double NavigatorSwitcher::badgeScale() const
{
    const QAbstractButton* button = pill(NavigatorMode::sourceControl);
    return button ? static_cast<const PillButton*>(button)->badgeScale() : 0;
}

// Relies on m_pills having one button per entry of pills(), in the same order. Callers have to
// handle null for a mode without a pill.
QAbstractButton* NavigatorSwitcher::pill(NavigatorMode mode) const
{
    for (qsizetype i = 0; i < pills().size(); ++i)
        if (pills()[i].mode == mode)
            return m_pills[i];
    return nullptr;
}

std::optional<QString> NavigatorSwitcher::badgeText() const
{
    if (!m_git || !m_git->isRepository())
        return std::nullopt;
    // The model's own items, worked out once per status: a big status takes long to merge.
    if (m_sourceControl && m_sourceControl->status())
        return countBadge(m_sourceControl->items().size() + m_sourceControl->status()->conflicted.size());
    // Before the model has a status, or without a model, the count comes from the file list
    // GitStatus already holds.
    return countBadge(m_git->files().size());
}

void NavigatorSwitcher::refreshSourceControl()
{
    // A hidden strip skips the refresh; showEvent makes up for it, and by then isVisible() is
    // already true.
    if (m_git && m_sourceControl && m_git->isRepository() && isVisible())
        m_sourceControl->refresh(false);
}

void NavigatorSwitcher::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshSourceControl();
}

// The end is read from the pill's present geometry, so a resize moves the background along.
// Sliding from left 8 to left 90, a value of 0.5 gives 49, and an overshoot of 1.05 gives 94.1.
QRectF NavigatorSwitcher::selectionRect() const
{
    const QAbstractButton* current = pill(m_shownMode);
    if (!current)
        return {};
    const QRectF to(current->geometry());
    // A spring passes its end on the way; the background goes with it.
    if (m_slideFrom.isNull() || !m_slide.isRunning())
        return to;
    const double t = m_slide.value();
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(QPointF(mix(m_slideFrom.left(), to.left()), mix(m_slideFrom.top(), to.top())),
                  QSizeF(mix(m_slideFrom.width(), to.width()), mix(m_slideFrom.height(), to.height())));
}

void NavigatorSwitcher::slideSelection()
{
    // From wherever the background is drawn now, also from the middle of a slide.
    const QAbstractButton* before = pill(m_shownMode);
    // Has to come before m_shownMode changes, because selectionRect() takes that mode's pill as
    // the end of the running slide.
    m_slideFrom = m_slide.isRunning() ? selectionRect() : before ? QRectF(before->geometry()) : QRectF();
    m_shownMode = m_layout.navigatorMode();
    // With no starting rectangle, as when the previous mode had no pill, there is nothing to slide
    // from and the background appears at its place.
    if (m_slideFrom.isNull() || !isVisible() || ReduceMotion::enabled()) {
        m_slide.jumpTo(1);
    } else {
        // Progress goes back to 0 even in the middle of a slide; m_slideFrom now holds the spot
        // reached, so the background does not jump.
        m_slide.jumpTo(0);
        m_slide.animateTo(1, Curve::spring(Spring{0.2, 0.85, 0}));
    }
    update();
}

void NavigatorSwitcher::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Qt paints child widgets over their parent, so this fill lies behind the pills' symbols and
    // badges. It is skipped when the mode has no pill.
    if (const QRectF selection = selectionRect(); !selection.isEmpty()) {
        QColor fill = Theme::resolve(Theme::ink(), this);
        fill.setAlphaF(0.09);
        QPainterPath shape;
        shape.addRoundedRect(selection, 6, 6);
        p.fillPath(shape, fill);
    }
    p.fillRect(QRect(0, height() - 1, width(), 1), Theme::resolve(Theme::line(), this));
}

} // namespace wexly
