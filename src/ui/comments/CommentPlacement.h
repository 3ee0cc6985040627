// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the comment pieces go on the canvas and what they say: pin culling, the card beside
// its pin, the outlined targets, the thread list's height, the pin's state, the avatar's
// initial and the hover footnote. Plain functions, tested as tables.

#include "domain/comments/BoardComment.h"
#include "domain/core/Date.h"
#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>
#include <vector>

namespace wexly {

class BoardModel;
class SessionsModel;

namespace CommentPlacement {

inline constexpr double pinSide = 28;
inline constexpr double cardWidth = 320;
// How far past the visible area a pin still gets a view.
inline constexpr double pinCullMargin = 40;

// The card's top-left corner in canvas points and the height it may take.
struct CardPlace {
    Point origin;
    double limit = 0;
    friend bool operator==(const CardPlace&, const CardPlace&) = default;
};

// A pin whose point lies within 40 points of the visible area has a view.
bool pinShown(Point screen, const Rect& visible);
// Which of the pins drawn in this order can be seen. `tips` are the pins' tips on screen,
// rounded to pixels as their widgets are placed; `badges` the width of each count badge (0 for
// none), `dot` whether it shows its status dot. A pin is hidden when the bubbles and badges of pins drawn after it cover its own
// bubble, badge and dot but for their last pixel of smoothing; its soft shadow is not counted.
// A pin with `covers` false (see-through, or moved by a drag) hides nothing.
struct SeenPin {
    Point tip;
    double badge = 0;
    bool dot = false;
    bool covers = true;
};
std::vector<bool> pinsSeen(const std::vector<SeenPin>& pins);
// Right of the pin when it fits, else left of it, kept inside the visible area.
CardPlace cardNextToPin(Point pin, const Rect& visible);
// The elements outlined: the draft's, else the comment tool's hover target, else the hovered
// or open thread's.
QList<QUuid> highlightedTargets(const BoardModel& model, const std::optional<QUuid>& toolHoverTarget);
// The message list's height in the thread card.
double threadListHeight(double contentHeight, double footerHeight, double limit);

enum class PinState { none, awaiting, fresh };
PinState pinState(const BoardModel& model, const BoardComment& thread);
// The first character of the name, upper-cased; "?" for none.
QString avatarInitial(const std::optional<Author>& author);
// The hover card's last line; empty when it shows none.
QString footnote(const BoardComment& thread, const SessionsModel* sessions);
// What the AI status strip of a thread card shows, the first that holds.
enum class AIStatusForm { none, answering, failed, session, work, answered };
AIStatusForm aiStatusForm(const BoardModel& model, const BoardComment& thread, const SessionsModel* sessions);
// What a chip says a thread is attached to; "ボードの場所" for a place.
QString targetLabel(const BoardModel& model, const std::optional<QUuid>& target, const QList<QUuid>& additional);

// The tray's threads: those the canvas shows, newest activity first (ties in board order), at
// most `limit` of them; `rest` gets how many more there are.
inline constexpr qsizetype trayLimit = 200;
QList<BoardComment> trayThreads(const BoardModel& model, qsizetype* rest = nullptr, qsizetype limit = trayLimit);
// The tray button's label for a count of what waits.
QString trayLabel(qsizetype count, bool compact);
// The second line of a tray row: author, target, last activity and replies.
QString trayDetail(const BoardModel& model, const BoardComment& thread, Date now);

} // namespace CommentPlacement
} // namespace wexly
