// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The floating pill of a show: previous, the counter, next, the notes switch and the end
// button. It shows on every slide change and pointer move and hides 2 s after the last one;
// hidden, it takes no clicks, which then reach the mask underneath.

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

    explicit PresentationControls(Presentation& presentation, QWidget* parent = nullptr);
    ~PresentationControls() override;

    bool shown() const { return m_visible; }
    Button* previousButton() const { return m_previous; }
    Button* nextButton() const { return m_next; }
    QString counterText() const;

signals:
    void shownChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reveal();
    void refresh();
    void setShown(bool value);

    Presentation& m_presentation;
    Button* m_previous = nullptr;
    Button* m_next = nullptr;
    QLabel* m_counter = nullptr;
    bool m_visible = true;
    std::unique_ptr<Timer> m_hide;
};

} // namespace wexly
