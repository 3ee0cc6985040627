// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The show's own motion: its views come and go with a 0.2 s ease-out on the shared clock, at
// once while the desktop asks for reduced motion. What is still on the screen when a show ends
// is left behind as a still that fades out over the view it covered and then goes.

#include "ui/design/Transition.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace wexly {

namespace ShowFade {

inline constexpr double seconds = 0.2;

// Whether the show's views animate now.
bool animates();
// The ease-out of the show's fades, or none under reduced motion.
Curve curve();

} // namespace ShowFade

class ShowFader final : public QWidget {
    Q_OBJECT
public:
    // Fades out `still` (the black of the mask when it is null) over `area` of `parent`, from
    // `opacity`; nothing under reduced motion. It takes no pointer and stays above its siblings.
    static ShowFader* start(QWidget& parent, const QRect& area, const QPixmap& still, double opacity = 1);

    double opacity() const { return m_opacity.value(); }
    bool isBlack() const { return m_still.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShowFader(QWidget& parent, const QPixmap& still, double opacity);
    void frame();

    QPixmap m_still;
    Transition m_opacity;
};

} // namespace wexly
