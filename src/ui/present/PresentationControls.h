// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The floating pill of a show: previous, the counter, next, the notes switch and the end
// button. It shows on every slide change and pointer move and hides 2 s after the last one,
// fading in and out over 0.2 s; from the moment it hides it takes no clicks, which then reach
// the mask underneath.

#include "ui/design/Transition.h"

#include <QtWidgets/QWidget>

#include <memory>

class QLabel;

namespace wexly {

class Button;
class Presentation;
class Timer;

class PresentationControls final : public QWidget {
    Q_OBJECT
public:
    static constexpr int hideAfterMs = 2000;

    // `fadeIn` for the pill that comes with the show; one made later is there at once.
    explicit PresentationControls(Presentation& presentation, QWidget* parent = nullptr, bool fadeIn = false);
    ~PresentationControls() override;

    // Shown and taking clicks; while it fades out it is still drawn but no longer shown.
    bool shown() const { return m_visible; }
    double opacity() const { return m_opacity.value(); }
    Button* previousButton() const { return m_previous; }
    Button* nextButton() const { return m_next; }
    QString counterText() const;
    // Shown for the keyboard: Tab reaches its buttons, and it stays while the focus is in it.
    void revealForKeys() { reveal(); }

signals:
    // Shown or not, and at the end of a fade out.
    void shownChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reveal();
    void refresh();
    void setShown(bool value);
    void faded();

    Presentation& m_presentation;
    Button* m_previous = nullptr;
    Button* m_next = nullptr;
    QLabel* m_counter = nullptr;
    bool m_visible = true;
    std::unique_ptr<Timer> m_hide;
    Transition m_opacity;
};

} // namespace wexly
