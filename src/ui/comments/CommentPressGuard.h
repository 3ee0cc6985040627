// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the controls of a card were when another card took its place under the pointer (the
// posted comment's thread opening where its composer was): a press there on the pointer's
// first visit since was aimed at a control that has gone, so it reaches nothing, and what lies
// below shows no hover until the pointer has been away. The pointer leaving the place or the
// card ends the guard; from then on the controls below take presses as ever.

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

namespace wexly {

class CommentPressGuard final : public QWidget {
public:
    // Covers each place (in the card's coordinates) of the card until the pointer has left it.
    static void cover(QWidget* card, const QList<QRect>& places);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CommentPressGuard(QWidget* card, const QRect& place);
};

} // namespace wexly
