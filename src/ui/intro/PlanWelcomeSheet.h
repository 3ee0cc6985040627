// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The first-run introduction: a window-modal sheet of illustrated slides paged with "次へ" and
// "戻る", closed with "完了" on the last, the close button or Escape. Each page change makes a
// new slide view (its illustration and reveal start over) and pushes it in from the side it
// comes from.

#include "ui/intro/PlanWelcomeArt.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <memory>

namespace wexly {

class Button;
class PlanWelcomeSlideView;
class Transition;

struct PlanWelcomeSlide {
    QString title;
    QString body;
    PlanWelcomeArt art;
    friend bool operator==(const PlanWelcomeSlide&, const PlanWelcomeSlide&) = default;
};

namespace IntroSlides {
// The four slides of the introduction, their texts looked up now.
QList<PlanWelcomeSlide> slides();
} // namespace IntroSlides

class PlanWelcomeSheet : public QDialog {
    Q_OBJECT
public:
    // `slides` must not be empty and `page` must lie inside it.
    PlanWelcomeSheet(QList<PlanWelcomeSlide> slides, int page = 0, bool still = false, QWidget* parent = nullptr);
    ~PlanWelcomeSheet() override;

    int page() const { return m_page; }
    bool forward() const { return m_forward; }
    const QList<PlanWelcomeSlide>& slides() const { return m_slides; }
    // The slide on screen (the incoming one during a push).
    PlanWelcomeSlideView* slideView() const { return m_current; }
    // The one being pushed out, while a push runs.
    PlanWelcomeSlideView* leavingView() const { return m_leaving; }
    Button* backButton() const { return m_back; }
    Button* mainButton() const { return m_main; }
    Button* closeButton() const { return m_close; }
    QWidget* pageDots() const { return m_dots; }
    // How far the push has come, 0 to 1 (1 when none runs).
    double pushProgress() const;

    // The dots' accessible label: "2 / 4".
    static QString dotsLabel(int page, int count);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void go(int step);
    void pressMain();
    void showPage();
    void placeSlides();
    void refreshBar();

    QList<PlanWelcomeSlide> m_slides;
    bool m_still;
    int m_page;
    bool m_forward = true;
    QWidget* m_area;
    PlanWelcomeSlideView* m_current = nullptr;
    PlanWelcomeSlideView* m_leaving = nullptr;
    std::unique_ptr<Transition> m_push;
    QWidget* m_dots;
    Button* m_back;
    Button* m_main;
    Button* m_close;
};

} // namespace wexly
