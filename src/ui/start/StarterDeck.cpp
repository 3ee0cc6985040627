// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start/StarterDeck.h"

#include "domain/core/TextTrimming.h"
#include "domain/project/ProjectFacts.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeStyleRendering.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/start/PressSinkStyle.h"
#include "ui/start/StarterGlyph.h"
#include "ui/start/ThemedLabel.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace StarterDeckRules {

// A typed query wins over a goal, and a goal wins over the recommendation. Search results are cut
// to 6 for the origin style and 5 otherwise, recommendations are asked for as 6 or 4, and a goal
// lists its starters uncut in registry order. `facts` is called only on the recommendation path,
// so a caller can pass a costly lookup; an empty function stands for default facts.
QList<Starter> shown(const std::function<ProjectFacts()>& facts, Style style, const QString& query,
                     std::optional<Starter::Goal> goal)
{
    // Trimmed first so that a query of spaces alone counts as no query. `StarterDeck::refresh`
    // tests the query the same way, which keeps its search header in step with this list.
    const QString trimmed = trimmedWhitespace(query);
    if (!trimmed.isEmpty())
        return StarterRegistry::search(trimmed).mid(0, style == Style::origin ? 6 : 5);
    if (!goal)
        return StarterRegistry::pick(facts ? facts() : ProjectFacts{}, style == Style::origin ? 6 : 4);
    QList<Starter> out;
    for (const Starter& starter : StarterRegistry::all())
        if (starter.goal == *goal)
            out.append(starter);
    return out;
}

// The lambda holds `model` by reference, which is sound because the other overload calls it, if at
// all, before returning.
QList<Starter> shown(const ProjectModel& model, Style style, const QString& query, std::optional<Starter::Goal> goal)
{
    return shown([&model] { return model.boards().facts(); }, style, query, goal);
}

// A starter with a skeleton is usable without a key, so only one lacking both is marked and
// diverted to the settings on a click.
bool needsKey(const ProjectFacts& facts, const Starter& starter) { return !facts.hasKey && !starter.skeleton; }

} // namespace StarterDeckRules

namespace {

QColor inkAt(const QWidget* widget, double opacity)
{
    return Theme::resolve(Theme::ink().withOpacity(opacity), widget);
}

// `strong` gives the tag a heavier font, a darker fill and the secondary rather than the tertiary
// text colour.
struct Tag {
    QString symbol;
    QString text;
    bool strong;
};

// The order is a priority: `paintEvent` stops at the first tag that does not fit, so later ones
// are lost first. With `needsKey` taken from `StarterDeckRules::needsKey`, the skeleton and key
// tags exclude each other and a card has at most two.
QList<Tag> cardTags(const Starter& starter, bool needsKey)
{
    QList<Tag> tags{{QStringLiteral("doc.text.magnifyingglass"), starter.readsLabel(), true}};
    if (starter.skeleton)
        tags.append({QStringLiteral("square.dashed"), UIText::l(QStringLiteral("枠を置く")), false});
    if (needsKey)
        tags.append({QStringLiteral("key"), UIText::l(QStringLiteral("AI の鍵が要る")), false});
    return tags;
}

// These sizes are shared by the height calculation, the hit shape and the painting; a change here
// moves all of them together.
constexpr double cardPadding = 10;
constexpr double iconTile = 22;
constexpr double glyphWidth = 40;
constexpr double glyphHeight = 28;
// Room above the card for its lift and below it for its shadow.
constexpr double liftRoom = 1;
constexpr double shadowRoom = 4;

// What is left for text after both paddings, the icon tile, the glyph and three gaps of 10. A card
// 320 wide gives 320 - 20 - 22 - 30 - 40 = 208. The floor of 20 keeps the wrapping width positive
// on a very narrow card.
double textWidth(double width) { return std::max(20.0, width - 2 * cardPadding - iconTile - 3 * 10 - glyphWidth); }

// The huge height leaves the width as the only limit, so a long name counts all its lines and
// makes the card taller.
double nameHeight(const QString& name, double width)
{
    const QFontMetricsF metrics(Theme::font(12, QFont::DemiBold));
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, name).height();
}

// Capped at two lines, however long the summary is; `paintEvent` clips the drawn text to the same
// height.
double summaryHeight(const QString& summary, double width)
{
    const QFontMetricsF metrics(Theme::font(11));
    const double full = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, summary).height();
    return std::min(full, 2 * metrics.lineSpacing());
}

// A line of text that wraps where its row is too narrow for it, so that it never widens the
// deck (a scroll area keeps its content at least as wide as such a line), and that asks for
// its one line where there is room: a plain wrapping label asks for a narrower shape and
// would break a line that fits.
class WrappingText final : public ThemedLabel {
public:
    WrappingText(const QFont& font, const ThemeColor& color, Qt::Alignment alignment, QWidget* parent)
        : ThemedLabel(QString(), font, color, parent)
    {
        setWordWrap(true);
        setAlignment(alignment | Qt::AlignVCenter);
    }
    // Measuring in a practically unbounded rectangle gives the width without wrapping. The extra 1
    // is slack against a line that just fits being broken, and the height is then asked for at
    // that same width.
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const QRect line = fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                                      int(Qt::AlignLeft | Qt::TextWordWrap), text());
        const int w = line.width() + 1 + margins.left() + margins.right() + 2 * margin();
        return QSize(w, heightForWidth(w));
    }
};

} // namespace

StarterCard::StarterCard(const Starter& starter, bool needsKey, QWidget* parent)
    : QAbstractButton(parent), m_starter(starter), m_needsKey(needsKey), m_hover(0, [this] { update(); }),
      m_press(0, [this] { update(); })
{
    // Makes Qt send hover events on entering and leaving, which `event` turns into the hover
    // animation.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("origin.") + starter.id);
    setAccessibleName(starter.displayName());
    setAccessibleDescription(UIText::l(QStringLiteral("作るもの：%@"), {starter.displayBadge()}));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.animateTo(1, Curve::easeOut(0.12)); });
    connect(this, &QAbstractButton::released, this, [this] { m_press.animateTo(0, Curve::easeOut(0.12)); });
}

StarterCard::~StarterCard() = default;

QStringList StarterCard::tags() const
{
    QStringList out;
    for (const Tag& tag : cardTags(m_starter, m_needsKey))
        out.append(tag.text);
    return out;
}

// 320 is only a nominal width to derive a matching height from; the expanding policy lets the card
// grow wider.
QSize StarterCard::sizeHint() const { return QSize(320, heightForWidth(320)); }

int StarterCard::heightForWidth(int width) const
{
    const double column = textWidth(width);
    // Mirrors the vertical steps of `paintEvent`: name, 3, summary, 6, then a tag row of 17.
    // Change one and the other must follow, or the tags are cut or leave a gap.
    const double text = nameHeight(m_starter.displayName(), column) + 3 +
                        summaryHeight(m_starter.displaySummary(), column) + 3 + 3 + 17;
    // The tallest of icon, glyph and text decides. With text 60 high this is 1 + 20 + 60 + 4 = 85.
    // Rounding up keeps a fractional height from cutting the bottom.
    return int(std::ceil(liftRoom + 2 * cardPadding + std::max({iconTile, glyphHeight, text}) + shadowRoom));
}

bool StarterCard::event(QEvent* event)
{
    // The optional is empty for events that do not concern hovering. Comparing with `m_hovered`
    // avoids restarting the animation when the state repeats, and every event still goes on to the
    // base class.
    if (const std::optional<bool> hovering = hoverChange(*event); hovering && *hovering != m_hovered) {
        m_hovered = *hovering;
        m_hover.animateTo(m_hovered ? 1 : 0, Curve::easeOut(0.12));
    }
    return QAbstractButton::event(event);
}

// Clicks count only inside the rounded card at rest, not in the strips kept for lift and shadow or
// outside the corners.
bool StarterCard::hitButton(const QPoint& pos) const
{
    return StarterGlyph::rounded(QRectF(rect()).adjusted(0, liftRoom, 0, -shadowRoom), 10).contains(pos);
}

void StarterCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    const double h = m_hover.value();
    // The half-pixel inset centres the 1-wide outline on pixels. Moving up by `h` lifts the card
    // by at most 1, which is exactly `liftRoom`, so the top edge stays inside the widget.
    const QRectF shape = QRectF(rect()).adjusted(0.5, liftRoom + 0.5, -0.5, -shadowRoom - 0.5).translated(0, -h);
    // Must come before any drawing: the scale stays on the painter, so shadow, fill, text and
    // glyph all shrink together about the card's centre.
    PressSinkStyle::apply(painter, shape, m_press.value());
    const QPainterPath outline = StarterGlyph::rounded(shape, 10);
    // The shadow fades in with the hover and is skipped altogether at rest.
    if (h > 0) {
        QColor shadow = Theme::resolve(Theme::shadowSmall(), dark);
        shadow.setAlphaF(float(shadow.alphaF() * h));
        wexly::Shadow::paintPath(painter, outline, shadow, 6, QPointF(0, 2));
    }
    // Blends from the resting to the hovered opacity: 0.025 at `h` 0, 0.0425 halfway, 0.06 at 1.
    // The outline below blends the same way.
    painter.fillPath(outline, inkAt(this, 0.025 + (0.06 - 0.025) * h));
    painter.setPen(QPen(inkAt(this, 0.09 + (0.18 - 0.09) * h), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    const QRectF inner = shape.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
    const QRectF tile(inner.left(), inner.top(), iconTile, iconTile);
    painter.fillPath(StarterGlyph::rounded(tile, 6), Theme::resolve(Theme::aiBackground(), dark));
    SymbolIcon::paint(painter, tile, m_starter.symbol, Theme::resolve(Theme::ai(), dark), 11.5, QFont::Medium);

    // Takes the full widget width, not that of `inner`, because `textWidth` subtracts the padding
    // itself. `heightForWidth` does the same, so both wrap the text alike.
    const double column = textWidth(width());
    double y = inner.top();
    const double x = tile.right() + 10;
    painter.setFont(Theme::font(12, QFont::DemiBold));
    painter.setPen(Theme::resolve(Theme::text(), dark));
    const double nameH = nameHeight(m_starter.displayName(), column);
    painter.drawText(QRectF(x, y, column, nameH), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                     m_starter.displayName());
    y += nameH + 3;
    painter.setFont(Theme::font(11));
    painter.setPen(Theme::resolve(Theme::text2(), dark));
    const double summaryH = summaryHeight(m_starter.displaySummary(), column);
    // The summary is laid out at full length and clipped to two lines. The save and restore
    // confine the clip to it, or the tags below would be cut off too.
    painter.save();
    painter.setClipRect(QRectF(x, y, column, summaryH));
    painter.drawText(QRectF(x, y, column, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                     m_starter.displaySummary());
    painter.restore();
    // 6 is the pair of 3s in `heightForWidth`.
    y += summaryH + 6;

    double tagX = x;
    for (const Tag& tag : cardTags(m_starter, m_needsKey)) {
        const QFont font = Theme::font(10, tag.strong ? QFont::Medium : QFont::Normal);
        const double textW = QFontMetricsF(font).horizontalAdvance(tag.text);
        // Padding, symbol, gap, text, padding: a text 40 wide makes a capsule of 63.5.
        const double w = 6 + 8.5 + 3 + textW + 6;
        const QRectF capsule(tagX, y, w, 17);
        // Keeps 10 clear of the glyph. At a card width of 320 the tags start at 42.5 and must end
        // by 259.5. `tags()` still returns those not drawn here.
        if (capsule.right() > inner.right() - glyphWidth - 10)
            break;
        painter.fillPath(StarterGlyph::rounded(capsule, 8.5), inkAt(this, tag.strong ? 0.07 : 0.035));
        const QColor color = Theme::resolve(tag.strong ? Theme::text2() : Theme::text3(), dark);
        SymbolIcon::paint(painter, QRectF(tagX + 6, y, 8.5, 17), tag.symbol, color, 8.5, QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRectF(tagX + 6 + 8.5 + 3, y, textW + 1, 17), Qt::AlignVCenter | Qt::AlignLeft, tag.text);
        tagX += w + 5;
    }

    painter.save();
    const QRectF glyph(inner.right() - glyphWidth, inner.top(), glyphWidth, glyphHeight);
    const double s = 1 + 0.06 * h;
    // Scaling about the top right corner makes the glyph grow left and down, from 40 to 42.4 wide
    // at full hover, so it never passes the card's inner right edge.
    painter.translate(glyph.topRight());
    painter.scale(s, s);
    painter.translate(-glyph.topRight());
    painter.setOpacity(0.4 + 0.6 * h);
    StarterGlyph::paint(painter, glyph, m_starter.form(), dark);
    painter.restore();
}

// Builds the rows top to bottom (search header, goal chips, cards, what was seen) and leaves their
// content to `refresh`. That call comes last because it uses every widget made here.
StarterDeck::StarterDeck(ProjectModel& model, StarterDeckRules::Style style, QWidget* parent)
    : QWidget(parent), m_model(model), m_style(style)
{
    setObjectName(QStringLiteral("deck"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    auto* filter = new SymbolLabel(QStringLiteral("line.3.horizontal.decrease"), Theme::text3(), 10, QFont::DemiBold,
                                   m_header);
    m_headerText = new WrappingText(Theme::font(11), Theme::text3(), Qt::AlignLeft, m_header);
    m_headerText->setObjectName(QStringLiteral("deck.header"));
    headerRow->addWidget(filter);
    headerRow->addWidget(m_headerText, 1);
    column->addWidget(m_header);

    // A scroll area lets the chips run past the deck's width instead of forcing it wider; both
    // scroll bars stay hidden to keep the row 24 high.
    auto* strip = new QScrollArea(this);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(24);
    // Its chips are the stops; the strip itself is none.
    strip->setFocusPolicy(Qt::NoFocus);
    strip->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    m_chipStrip = strip;
    auto* chips = new QWidget;
    chips->setAutoFillBackground(false);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(4);
    // The empty goal comes first and stands for the recommendation. `refresh` relies on this order
    // when it maps a chip's index back to its goal.
    QList<std::optional<Starter::Goal>> goals{std::nullopt};
    for (Starter::Goal g : allCases<Starter::Goal>())
        goals.append(g);
    for (const std::optional<Starter::Goal>& g : goals) {
        auto* chip = new Button(chips);
        chip->setText(g ? label(*g) : UIText::l(QStringLiteral("おすすめ")));
        chip->setHorizontalPadding(9);
        chip->setShapeHeight(24);
        chip->setCursor(Qt::PointingHandCursor);
        // A click only announces the goal. `m_goal` changes through `setGoal`, so whoever handles
        // the signal has to call it for the deck to follow.
        connect(chip, &QAbstractButton::clicked, this, [this, g] {
            if (g != m_goal)
                emit goalChosen(g);
        });
        chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    chipRow->addStretch(1);
    strip->setWidget(chips);
    strip->setWidgetResizable(true);
    column->addWidget(strip);

    auto* cardsHost = new QWidget(this);
    m_cards = new QVBoxLayout(cardsHost);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(6);
    column->addWidget(cardsHost);

    m_seen = new QWidget(this);
    auto* seenRow = new QHBoxLayout(m_seen);
    seenRow->setContentsMargins(0, 0, 0, 0);
    seenRow->setSpacing(5);
    auto* eye = new SymbolLabel(QStringLiteral("eye"), Theme::text3(), 9.5, QFont::DemiBold, m_seen);
    m_seenText = new WrappingText(Theme::font(10.5), Theme::text3(), Qt::AlignHCenter, m_seen);
    m_seenText->setObjectName(QStringLiteral("deck.seen"));
    seenRow->addStretch(1);
    seenRow->addWidget(eye);
    seenRow->addWidget(m_seenText);
    seenRow->addStretch(1);
    HoverName::install(m_seen, QStringLiteral("おすすめは、プロジェクトの様子（ファイルの種類と数・Git）から選んでいます。中身は読んでいません"));
    column->addWidget(m_seen);

    // Facts, key and provider can each change which cards are recommended or which need a key, so
    // any of them triggers a full refresh.
    connect(&model.boards(), &ProjectBoards::scannedFactsChanged, this, &StarterDeck::refresh);
    connect(&model.settings(), &AppSettings::hasAPIKeyChanged, this, &StarterDeck::refresh);
    connect(&model.settings(), &AppSettings::providerChanged, this, &StarterDeck::refresh);
    refresh();
}

StarterDeck::~StarterDeck() = default;

void StarterDeck::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    refresh();
}

void StarterDeck::setGoal(std::optional<Starter::Goal> goal)
{
    if (m_goal == goal)
        return;
    m_goal = goal;
    refresh();
}

// Read from the layout, so the order is that of the cards on screen.
QList<StarterCard*> StarterDeck::cards() const
{
    QList<StarterCard*> out;
    for (int i = 0; i < m_cards->count(); ++i)
        if (auto* card = qobject_cast<StarterCard*>(m_cards->itemAt(i)->widget()))
            out.append(card);
    return out;
}

// `isHidden` reports the explicit hiding done in `refresh`, so this gives the text even before the
// deck itself is on screen, where `isVisible` would be false.
QString StarterDeck::headerText() const { return m_header->isHidden() ? QString() : m_headerText->text(); }

QString StarterDeck::seenText() const { return m_seen->isHidden() ? QString() : m_seenText->text(); }

// Brings all rows in line with the query, goal and facts. It can be called at any time, and does
// not rebuild cards that would come out the same.
void StarterDeck::refresh()
{
    // Read once, so that the choice of cards, their key tags and the seen line all rest on the
    // same facts.
    const ProjectFacts facts = m_model.boards().facts();
    const QList<Starter> starters = StarterDeckRules::shown([&facts] { return facts; }, m_style, m_query, m_goal);
    const bool searching = !trimmedWhitespace(m_query).isEmpty();

    // Header and goal chips take turns: a query overrides the goal, so the chips would have no
    // effect while searching.
    m_header->setHidden(!searching);
    m_chipStrip->setHidden(searching);
    if (searching) {
        m_headerText->setText(starters.isEmpty()
                                  ? UIText::l(QStringLiteral("合う札はありません。↩ でこのまま頼めます"))
                                  : UIText::l(QStringLiteral("「%@」に合う札（↑↓ で選び ↩）"), {trimmedBlanks(m_query)}));
    }
    for (int i = 0; i < m_chips.size(); ++i) {
        Button* chip = m_chips[i];
        // Chip 0 is the recommendation, and chip 1 is the first goal, hence `i - 1`.
        const std::optional<Starter::Goal> g =
            i == 0 ? std::nullopt : std::optional<Starter::Goal>(allCases<Starter::Goal>()[i - 1]);
        const bool selected = g == m_goal;
        chip->setFont(Theme::font(11, selected ? QFont::DemiBold : QFont::Normal));
        chip->setLabelColor(selected ? Theme::text() : Theme::text2());
        chip->setLabelFill(selected ? std::optional<ThemeColor>(Theme::ink().withOpacity(0.12)) : std::nullopt, 12);
        chip->setLabelOutline(selected ? std::nullopt : std::optional<ThemeColor>(Theme::line()), 12);
        chip->setCheckable(true);
        chip->setChecked(selected);
    }

    QStringList ids;
    for (const Starter& s : starters)
        ids.append(s.id);
    // Cards are rebuilt only if the starters, their order or the key state changed. Typing another
    // letter that matches the same starters keeps the widgets, and with them any hover or press
    // animation under way.
    if (ids != m_shownIDs || facts.hasKey != m_hasKey) {
        m_shownIDs = ids;
        m_hasKey = facts.hasKey;
        // `takeAt` hands the item over to the caller, and deleting a layout item does not delete
        // its widget, so both are deleted.
        while (QLayoutItem* item = m_cards->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const Starter& s : starters) {
            const bool key = StarterDeckRules::needsKey(facts, s);
            auto* card = new StarterCard(s, key, m_cards->parentWidget());
            // The starter and key flag are captured by value because the list is local to this
            // call. A click thus acts on the same key state the card's tag shows.
            connect(card, &QAbstractButton::clicked, this, [this, s, key] { cardClicked(s, key); });
            m_cards->addWidget(card);
        }
    }

    const QStringList seen = facts.seenSummary();
    // Shown only for the recommendation, the one case where the facts choose the cards, and only
    // if there is something to name.
    const bool seenShown = !searching && !m_goal && !seen.isEmpty();
    m_seen->setHidden(!seenShown);
    if (seenShown)
        m_seenText->setText(UIText::l(QStringLiteral("見たもの：")) + seen.join(QStringLiteral(" · ")));
}

// A card that needs a key never chooses its starter; it opens the settings, or does nothing if no
// opener was set.
void StarterDeck::cardClicked(const Starter& starter, bool needsKey)
{
    if (needsKey) {
        if (m_openSettings)
            m_openSettings();
        return;
    }
    m_model.chooseStarter(starter);
}

} // namespace wexly
