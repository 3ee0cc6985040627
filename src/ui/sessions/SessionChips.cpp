// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/SessionChips.h"
#include "domain/core/TextControls.h"

#include "domain/project/Starter.h"
#include "models/sessions/SessionsModel.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/sessions/SessionsPieces.h"

#include <algorithm>

#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly::SessionChips {

namespace {

// Gives both kinds of removable chip the same small cross. The caller names it and connects its
// click, because detaching a starter and removing a mention are different actions.
Button* cross(double size, const ThemeColor& color, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setSymbol(QStringLiteral("xmark"));
    button->setLabelFont(Theme::font(size, QFont::Bold));
    button->setLabelColor(color);
    button->setShapeSize(QSizeF(14, 14));
    return button;
}

} // namespace

QWidget* starterChip(const Starter& starter, SessionsModel& sessions, QWidget* parent)
{
    auto* box = new PanelBox(parent);
    box->setObjectName(QStringLiteral("composer.starterChip"));
    box->setFill(Theme::aiBackground());
    box->setOutline(Theme::aiLine().withOpacity(0.4));
    box->setRadius(5);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(7, 0, 3, 0);
    row->setSpacing(4);
    row->addWidget(SessionsPieces::symbol(starter.symbol, 9.5, Theme::ai(), box));
    auto* badge = SessionsPieces::label(starter.displayBadge(), 11, Theme::ai(), box, QFont::Medium);
    badge->setObjectName(QStringLiteral("composer.starterBadge"));
    // The text's own width becomes the least width, so the layout cannot squeeze the badge. It is
    // measured once, as the chip is rebuilt rather than given a new text.
    badge->setMinimumWidth(badge->sizeHint().width());
    row->addWidget(badge);
    Button* detach = cross(7.5, Theme::ai(), box);
    detach->setObjectName(QStringLiteral("composer.starterDetach"));
    HoverName::install(detach, UIText::l(QStringLiteral("外す")), HoverName::Edge::top);
    // Both the connection and the queued call hang on the model, not on the chip, so the detach
    // still runs after the chip has been deleted.
    QObject::connect(detach, &QAbstractButton::clicked, &sessions, [&sessions] {
        // The chip goes with the detach: leave its handler first.
        QMetaObject::invokeMethod(&sessions, [&sessions] { sessions.setAttached(std::nullopt); }, Qt::QueuedConnection);
    });
    row->addWidget(detach);
    box->setFixedHeight(21);
    // The starter chip keeps its size; context chips give way first.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

QWidget* chip(const QString& text, const QString& symbol, bool ai, QWidget* parent)
{
    auto* box = new PanelBox(parent);
    // The name also decides behaviour: givesWay() recognises context chips by these two names, so
    // a change here must be made there too.
    box->setObjectName(ai ? QStringLiteral("composer.aiChip") : QStringLiteral("composer.chip"));
    box->setFill(ai ? Theme::aiBackground() : Theme::ink().withOpacity(0.05));
    box->setOutline(ai ? Theme::aiLine().withOpacity(0.4) : Theme::line());
    box->setRadius(5);
    const ThemeColor& colour = ai ? Theme::ai() : Theme::text2();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(7, 0, 7, 0);
    row->setSpacing(4);
    row->addWidget(SessionsPieces::symbol(symbol, 9, colour, box));
    // File and board names are others' text: nothing in them may reorder or hide what is shown.
    const QString shown = escapedControls(UIText::l(text));
    // The label may cut the middle out of a long name; the accessible name set below keeps the
    // whole text for a screen reader.
    QLabel* label = SessionsPieces::elidedLabel(shown, 11, colour, box, Qt::ElideMiddle);
    label->setObjectName(QStringLiteral("composer.chipText"));
    label->setAccessibleName(shown);
    row->addWidget(label, 1);
    box->setFixedHeight(21);
    // Unlike the starter chip, this one may be narrower than its hint, which lets the composer cap
    // its width.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return box;
}

QWidget* mentionChip(const QString& name, const QString& symbol, std::function<void()> remove, QWidget* parent)
{
    auto* box = new PanelBox(parent);
    box->setObjectName(QStringLiteral("composer.mentionChip"));
    box->setFill(Theme::ink().withOpacity(0.07));
    box->setCapsule(true);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(7, 0, 7, 0);
    row->setSpacing(4);
    row->addWidget(SessionsPieces::symbol(symbol, 9.5, Theme::text(), box));
    row->addWidget(SessionsPieces::label(QStringLiteral("@") + escapedControls(name), 11, Theme::text(), box, QFont::Medium));
    Button* close = cross(8, Theme::text(), box);
    close->setObjectName(QStringLiteral("composer.mentionRemove"));
    // Runs `remove` from the event loop, because removing the mention rebuilds the row and deletes
    // this chip and its cross. The parent receives the call since it outlives the chip.
    QObject::connect(close, &QAbstractButton::clicked, box, [box, remove = std::move(remove)] {
        QMetaObject::invokeMethod(box->parent(), remove, Qt::QueuedConnection);
    });
    row->addWidget(close);
    box->setFixedHeight(22);
    return box;
}

bool givesWay(const QWidget* chip)
{
    return chip && (chip->objectName() == QStringLiteral("composer.chip") || chip->objectName() == QStringLiteral("composer.aiChip"));
}

QList<int> sharedWidths(const QList<int>& wanted, const QList<int>& least, int available)
{
    // With lists of different lengths only the common part counts, and the result has that shorter
    // length.
    const qsizetype count = std::min(wanted.size(), least.size());
    // std::clamp needs its lower bound not to exceed the upper one, so a least width above the
    // wanted one is brought down to it.
    const auto width = [&](qsizetype i, int level) { return std::clamp(level, std::min(least[i], wanted[i]), wanted[i]); };
    const auto total = [&](int level) {
        // Summed in 64 bits so that many wide chips cannot overflow an int.
        qint64 sum = 0;
        for (qsizetype i = 0; i < count; ++i)
            sum += width(i, level);
        return sum;
    };
    // The highest level whose widths fit.
    int low = 0;
    int high = 0;
    for (qsizetype i = 0; i < count; ++i)
        high = std::max(high, wanted[i]);
    // total() never falls as the level rises, so a binary search works. If not even level 0 fits,
    // low stays 0 and the chips get their least widths, which together may exceed `available`.
    while (low < high) {
        // Rounded up: with low 4 and high 5, rounding down would try 4 again and never end.
        const int mid = low + (high - low + 1) / 2;
        if (total(mid) <= available)
            low = mid;
        else
            high = mid - 1;
    }
    QList<int> out;
    for (qsizetype i = 0; i < count; ++i)
        out.append(width(i, low));
    // The points left over go one each to chips still cut, in row order.
    qint64 left = available - total(low);
    // Wanted 50, 120 and 200, least 20 each, 251 available: level 100 gives 50 + 100 + 100 = 250,
    // and the point left makes the second chip 101. A chip held above the level by its least width
    // gets nothing, and a negative rest skips the loop.
    for (qsizetype i = 0; i < count && left > 0; ++i)
        if (out[i] < wanted[i] && out[i] == low) {
            ++out[i];
            --left;
        }
    return out;
}

} // namespace wexly::SessionChips
