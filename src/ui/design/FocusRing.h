// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The ring around the control that the keyboard moved the focus to (Tab, Shift+Tab, a
// shortcut, any move that follows a key press, or the first control of a window a key opened),
// drawn over the window, so that painted controls show where the keys go without drawing focus
// themselves. It shows only where its control can be seen: what lies over the control (a card,
// a panel) hides the ring there too. A click hides it: a pointer's focus needs no ring.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QRegion>

#include <optional>

class QWidget;

namespace wexly {

class FocusRing final : public QObject {
    Q_OBJECT
public:
    // The outline's width and how far it stands off the control. A thin line of the other
    // appearance's colour runs on either side of it, so that it shows over light and dark
    // ground alike (a white slide behind a floating band, the dark canvas).
    static constexpr int lineWidth = 2;
    static constexpr int outset = 2;
    static constexpr int edgeWidth = 1;

    // Starts the ring for the whole application (once; later calls do nothing).
    static void install();
    // A control that shows its focus in its own way gets no ring.
    static void switchOff(QWidget* control);
    // A control that fills its window (the board canvas) has its ring drawn inside its edges.
    static void drawInside(QWidget* control);
    // A part that comes up over its window and takes the keys as it shows (a sheet): a key
    // that opened it rings its first control, as a window's.
    static void opensLikeAWindow(QWidget* part);
    // Whether the last press was a key's: a part that opens now was opened by a key.
    static bool afterKey();
    // The ring of a window while it shows, else nullptr.
    static QWidget* shownIn(const QWidget* window);
    static FocusRing* instance();

    // The keyboard's place inside a part about to be rebuilt (a bar whose buttons are made
    // anew, a card replaced by the next one): the focused control's name and whether it was
    // ringed. Nothing when the focus is elsewhere.
    struct Held {
        QString name;
        bool ringed = false;
    };
    static std::optional<Held> heldIn(const QWidget* part);
    // Gives the focus back inside the rebuilt part: to the control of the same name, else to the
    // part's first control that Tab reaches, ringed again if it was.
    static void handBack(const std::optional<Held>& held, QWidget* part);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusRing();
    void ringAround(QWidget* control);
    void hide();
    void place();
    void placeLater();
    QRegion hiddenIn(const QRect& ring, const QRect& control) const;
    bool mayCover(const QWidget* widget) const;
    void forgetAway(const QWidget* window);

    // Whether the last press was a key's rather than a pointer's: the focus a key moved
    // elsewhere (a sheet closed by Escape handing it back) shows its ring too.
    bool m_keyboardLast = false;
    QPointer<QWidget> m_target;
    // The ringed controls whose focus went to a popup or another window, one a window, so
    // that a popup's own control left for a menu it opens is kept as well: each shows its
    // ring again when the focus comes back to it after a key.
    QList<QPointer<QWidget>> m_away;
    QPointer<QWidget> m_ring;
    QList<QPointer<QWidget>> m_followed; // the target and its parents up to the window
    // Windows and parts shown after a key and not yet given the focus: their first control is
    // ringed.
    QList<QPointer<QWidget>> m_openedByKey;
    bool m_placeDue = false;
    bool m_placing = false;
};

} // namespace wexly
