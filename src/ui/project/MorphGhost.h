// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A card-shaped ghost that flies between a file card on the board and the editor area when
// the centre switches between them. It takes no input and fades out as it lands; onDone runs
// 0.48 s after it is shown.

#include "models/project/WindowLayout.h"
#include "ui/design/Transition.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace wexly {

class Timer;

class MorphGhost : public QWidget {
    Q_OBJECT
public:
    static constexpr int doneDelayMs = 480;
    static constexpr Spring flight{0.42, 0.9, 0};

    // `parent` spans the window content, in whose coordinates the flight's rectangles are.
    MorphGhost(WindowLayout::Morph morph, std::function<void()> onDone, QWidget* parent = nullptr);
    ~MorphGhost() override;

    const WindowLayout::Morph& morph() const { return m_morph; }
    // The ghost's shape now, in this widget's coordinates, its corner radius and opacity.
    QRectF shape() const;
    double radius() const;
    double opacity() const;

    // The window's hand-off: clears the layout's flight only when it is still this one.
    static std::function<void()> clearing(WindowLayout& layout, const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowLayout::Morph m_morph;
    std::function<void()> m_onDone;
    Transition m_progress;
    std::unique_ptr<Timer> m_doneTimer;
};

} // namespace wexly
