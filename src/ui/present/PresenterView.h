// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The presenter's screen of a running show: the position, the slide's title, the elapsed
// time and the clock, the current and the next slide, the notes at an adjustable size, in
// wide windows a list of every slide, and buttons to move, swap screens and end. It keeps no
// show state: everything is read from the controller and every action calls it.

#include "domain/core/Date.h"
#include "ui/design/Transition.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QScrollArea;

namespace wexly {

class BoardModel;
class Button;
class Presentation;
class ProjectModel;
class SlideThumb;
class Timer;

class PresenterView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double wideWidth = 900;
    static constexpr double listWidth = 188;
    static constexpr double minimumSide = 240;
    static constexpr double defaultSide = 320;
    static constexpr double notesDefault = 24;
    static constexpr double notesMinimum = 14;
    static constexpr double notesMaximum = 48;
    static constexpr int shownNotesCharacters = 200000;

    PresenterView(Presentation& presentation, ProjectModel& model, QWidget* parent = nullptr);
    ~PresenterView() override;

    // "m:ss" of the whole seconds between two dates; minutes without an upper bound.
    static QString elapsed(Date from, Date to);
    static double smallerNotes(double size) { return std::max(size - 2, notesMinimum); }
    static double largerNotes(double size) { return std::min(size + 2, notesMaximum); }
    static bool isWide(double width) { return width >= wideWidth; }
    // The right column of the side-by-side layout in an area W wide.
    static double maxSide(double areaWidth) { return std::max(areaWidth * 0.62, 260.0); }
    static double side(double areaWidth, double stored, double dragDelta)
    {
        return std::min(maxSide(areaWidth), std::max(stored + dragDelta, minimumSide));
    }
    // The stored width after a drag of this many points to the right.
    static double dragged(double stored, double translation, double maxSide)
    {
        return std::min(maxSide, std::max(minimumSide, stored - translation));
    }

    // The preferences every presenter window shares.
    bool notesOnly() const;
    void setNotesOnly(bool value);
    double notesSize() const;
    void setNotesSize(double value);
    double sideWidth() const;
    void setSideWidth(double value);

    // What shows now, for checks.
    bool wide() const { return isWide(width()); }
    bool swapShown() const;
    QString counterText() const;
    QString titleText() const;
    QString notesText() const;
    bool lastSlidePlaceholder() const;
    double currentSide() const;
    // The split handle's emphasis, 0 at rest to 1 under the pointer or in a drag.
    double handleEmphasis() const;
    int listScroll() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void rebuildList();
    void markList();
    void scrollListTo(int index, bool animated);
    void place();
    void tick();
    BoardModel* board() const;

    Presentation& m_presentation;
    ProjectModel& m_model;
    QLabel* m_counter = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_clock = nullptr;
    Button* m_split = nullptr;
    Button* m_notesFirst = nullptr;
    Button* m_end = nullptr;
    QWidget* m_top = nullptr;
    QWidget* m_middle = nullptr;
    QWidget* m_bottom = nullptr;
    QScrollArea* m_list = nullptr;
    QWidget* m_listBody = nullptr;
    QList<QWidget*> m_rows;
    QLabel* m_nowCaption = nullptr;
    QLabel* m_nextCaption = nullptr;
    SlideThumb* m_current = nullptr;
    SlideThumb* m_next = nullptr;
    QLabel* m_last = nullptr;
    QWidget* m_handle = nullptr;
    QWidget* m_notesPane = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    Button* m_previousButton = nullptr;
    Button* m_nextButton = nullptr;
    Button* m_swap = nullptr;
    std::optional<double> m_dragDelta;
    double m_dragStart = 0;
    bool m_handleHover = false;
    Transition m_hover;
    // What the displayed right column still lacks of its stored width, after a double click.
    Transition m_sideShift;
    Transition m_listScroll;
    std::unique_ptr<Timer> m_tick;
};

} // namespace wexly
