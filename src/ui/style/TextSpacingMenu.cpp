// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/TextSpacingMenu.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelStyleChanges.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/design/Appearance.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/style/AppearancePanel.h"

#include <charconv>
#include <memory>
#include <optional>
#include <set>

namespace wexly {

namespace {

// Provides a button whose click opens a menu of weights, line heights and letter spacings for the
// selected text. The menu is built anew for each click: items() collects the distinct values of
// the selection into three sets, then adds a row per preset and checks it only if its set holds
// just that value. Choosing a row passes its value to a setter together with the board model.
template <typename T>
bool only(const std::set<T>& values, const T& value)
{
    // An empty set, as with no text selected, checks nothing, and neither does a mixed one: {400,
    // 700} leaves both rows plain. The size test must come first, as an empty set has no first
    // element to read.
    return values.size() == 1 && *values.begin() == value;
}

// "%.1f", whatever the process locale's decimal mark.
QString oneDecimal(double value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    // to_chars writes no terminating zero, so the length comes from the returned end pointer: 1.2
    // gives three characters.
    return QString::fromLatin1(text, written.ptr - text);
}

PopUpItem check(const QString& title, bool on, std::function<void()> action)
{
    PopUpItem item = PopUpItem::action(title, on, false, std::move(action));
    // No widget is at hand here, so the tick's colour follows the application's appearance.
    if (on)
        item.icon = SymbolIcon::icon(QStringLiteral("checkmark"), Theme::resolve(Theme::text(), Appearance::applicationIsDark()), 12);
    return item;
}

} // namespace

const QList<std::pair<int, const char*>>& TextSpacingMenu::weights()
{
    static const QList<std::pair<int, const char*>> rows = {{300, "Light"},    {400, "Regular"}, {500, "Medium"}, {600, "Semibold"},
                                                            {700, "Bold"},     {800, "Heavy"},   {900, "Black"}};
    return rows;
}

const QList<double>& TextSpacingMenu::lineHeights()
{
    static const QList<double> values = {1.0, 1.2, 1.4, 1.6, 1.8, 2.0};
    return values;
}

const QList<double>& TextSpacingMenu::letterSpacings()
{
    static const QList<double> values = {-1, -0.5, 0, 0.5, 1, 2, 4};
    return values;
}

TextSpacingMenu::TextSpacingMenu(BoardModel& board, QWidget* parent) : Button(parent), m_board(&board)
{
    setObjectName(QStringLiteral("textSpacingMenu"));
    setButtonStyle(std::make_shared<HoverButtonStyle>());
    setSymbol(QStringLiteral("textformat.size"));
    setLabelFont(Theme::font(12));
    setLabelColor(Theme::text());
    setShapeSize({28, 28});
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    HoverName::install(this, QStringLiteral("太さ・行間・文字間隔"), HoverName::Edge::top);
    // The items are made at the click, so they reflect the selection of that moment; the menu
    // opens at the button's lower left corner.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_board)
            PopUpMenu::show(items(*m_board), mapToGlobal(QPoint(0, height())));
    });
}

QList<PopUpItem> TextSpacingMenu::items(BoardModel& board)
{
    // Unset is an entry of its own in the first two sets, so one text without a weight and one
    // with 400 count as mixed.
    std::set<std::optional<qint64>> weightSet;
    std::set<std::optional<double>> lineSet;
    std::set<double> spacingSet;
    for (const QUuid& id : selectedStyledText(board)) {
        const NodeState* state = board.state(id);
        // The node held by the live state comes first, then the one in the board; an id with
        // neither is skipped.
        const BoardNode* node = state ? &state->node() : board.board().node(id);
        if (!node)
            continue;
        const NodeStyle style = nodeStyle(*node);
        weightSet.insert(style.weight);
        lineSet.insert(style.lineHeight);
        // Unset counts as 0 here, so texts with no spacing and with an explicit 0 agree and check
        // the same row.
        spacingSet.insert(style.letterSpacing.value_or(0));
    }
    // The actions run after this method has returned, so they hold a guarded pointer and do
    // nothing once the model is gone.
    const QPointer<BoardModel> model(&board);
    const QString standard = UIText::l(QStringLiteral("既定"));
    QList<PopUpItem> out;

    out.append(PopUpItem::section(UIText::l(QStringLiteral("太さ"))));
    out.append(check(standard, only(weightSet, std::optional<qint64>()), [model] {
        if (model)
            setTextWeight(*model, std::nullopt);
    }));
    for (const auto& [weight, name] : weights()) {
        // Widened to qint64 so that the optional compared below has the set's element type.
        const qint64 value = weight;
        out.append(check(QString::fromLatin1(name) + QStringLiteral("  ") + QString::number(weight),
                         only(weightSet, std::optional(value)), [model, value] {
                             if (model)
                                 setTextWeight(*model, value);
                         }));
    }

    out.append(PopUpItem::section(UIText::l(QStringLiteral("行間"))));
    out.append(check(standard, only(lineSet, std::optional<double>()), [model] {
        if (model)
            setLineHeight(*model, std::nullopt);
    }));
    for (const double value : lineHeights()) {
        // Compared as exact doubles: a line height of 1.25 checks no row.
        out.append(check(oneDecimal(value), only(lineSet, std::optional(value)), [model, value] {
            if (model)
                setLineHeight(*model, value);
        }));
    }

    out.append(PopUpItem::section(UIText::l(QStringLiteral("文字間隔"))));
    for (const double value : letterSpacings()) {
        // The 0 row carries the standard label, yet its action passes 0, whereas the standard rows
        // above pass no value.
        out.append(check(value == 0 ? standard : AppearancePanel::number(value), only(spacingSet, value), [model, value] {
            if (model)
                setLetterSpacing(*model, value);
        }));
    }
    return out;
}

} // namespace wexly
