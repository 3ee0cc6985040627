// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One intro slide: its illustration and its words. A full-height illustration gets the words
// over its lower part on a band fading into the panel colour, coming in 1.9 s before the
// scene's still picture; any other takes the top 300 with the words under it from the start.

#include "ui/intro/PlanWelcomeSheet.h"

#include <QtWidgets/QWidget>

#include <memory>

namespace wexly {

class PlanWelcomeArtView;
class Timer;
class Transition;

class PlanWelcomeSlideView : public QWidget {
public:
    PlanWelcomeSlideView(PlanWelcomeSlide slide, bool still, QWidget* parent = nullptr);
    ~PlanWelcomeSlideView() override;

    const PlanWelcomeSlide& slide() const { return m_slide; }
    PlanWelcomeArtView* artView() const { return m_art; }
    QWidget* words() const { return m_words; }
    // How far the words are revealed: their opacity; they sit 10 × (1 − this) lower.
    double wordsOpacity() const;
    // The words block's top, in this view.
    int wordsTop() const;

    // The words' heights at the sheet's width, as laid out.
    static double wordsHeight(const PlanWelcomeSlide& slide);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void placeWords();

    PlanWelcomeSlide m_slide;
    bool m_still;
    PlanWelcomeArtView* m_art;
    QWidget* m_words;
    std::unique_ptr<Transition> m_reveal;
    std::unique_ptr<Timer> m_wait;
};

} // namespace wexly
