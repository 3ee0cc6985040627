// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas's input: pointer, wheel, pinch, keys and drops to the interaction controller,
// the board model and its viewport; the geometry the canvas reports; the render scale settling.

#include "models/board/CanvasInteraction.h"
#include "ui/canvas/CanvasInputTarget.h"
#include "ui/canvas/CanvasModifiers.h"
#include "ui/canvas/PinchAdapter.h"
#include "ui/canvas/ScrollWheelEvent.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtGui/QCursor>

#include <functional>
#include <memory>
#include <optional>

class QDropEvent;
class QKeyEvent;
class QMimeData;
class QMouseEvent;

namespace wexly {

class BoardCanvasView;
class CanvasKeyFilter;
class BoardModel;
class Timer;
struct DroppedItem;

class CanvasInput final : public QObject {
    Q_OBJECT
public:
    // The render scale follows the viewport scale once it has held still this long.
    static constexpr int renderScaleSettleMs = 140;
    // How long the wheel rests before the view it reached is stored in the board.
    static constexpr int scrollStoreMs = 500;

    explicit CanvasInput(BoardCanvasView& view);
    ~CanvasInput() override;

    // Where the canvas's controller calls go; nullptr restores the shown board's controller.
    void setTarget(CanvasInputTarget* target);
    CanvasInputTarget& target() const { return *m_target; }
    CanvasModifiers& modifiers() { return m_modifiers; }
    PinchAdapter& pinch() { return m_pinch; }

    // A press is under way, and whether it was left to the in-place editor or a database.
    bool pressed() const { return m_pressed; }
    bool editorPointer() const { return m_editorPointer; }
    bool databasePointer() const { return m_databasePointer; }
    const std::optional<double>& magnifyStart() const { return m_magnifyStart; }

    // Pans or zooms the shown board for one scroll step; whether the canvas took it.
    bool handleScroll(const ScrollWheelEvent& event);
    // One step of a pinch: the magnification since its start, about where it began.
    void magnifyChanged(double magnification, Point start);
    void magnifyEnded();
    void storeScrolled();

    // The platform cursor of a controller pointer; none for the comment pointer, whose own
    // cursor stays.
    static std::optional<Qt::CursorShape> cursorShape(const CanvasInteraction::Pointer& pointer);
    static QCursor commentCursor();
    // The tool bar's centre on a canvas `width` wide for a bar `barWidth` wide, between
    // panels covering `leading` and `trailing`.
    static double toolsBarCenterX(double width, double barWidth, double leading, double trailing,
                                  bool centerInVisible);
    // The start panel's scroll area height for a visible height, and its top padding.
    static double originScrollHeight(double visibleHeight);
    static double originTopPadding(double scrollHeight);
    // The items a drop carries; pictures handed over as data are kept as files first.
    static QList<DroppedItem> droppedItems(const QMimeData& data);

    // A control drawn on the board that takes a press at a board point before the controller
    // sees it (the ask views' buttons); it lives as long as `owner`.
    using PressTaker = std::function<bool(Point board)>;
    void addPressTaker(QObject* owner, PressTaker taker);

    // A control drawn on the board that names itself where the pointer rests (a file card's
    // button, a path chip); it lives as long as `owner`. The first text given is shown.
    using HelpTaker = std::function<std::optional<QString>(Point board)>;
    void addHelpTaker(QObject* owner, HelpTaker taker);
    std::optional<QString> helpAt(Point board) const;

    // A view drawn on the board that takes a bare key before the canvas does (a selected
    // question's options); it lives as long as `owner`.
    using KeyTaker = std::function<bool(int key)>;
    void addKeyTaker(QObject* owner, KeyTaker taker);

    // ---- the view's event handlers
    void notice(QEvent& event);
    void mousePress(QMouseEvent& event, bool doubleClick);
    void mouseMove(QMouseEvent& event);
    void mouseRelease(QMouseEvent& event);
    void wheel(QWheelEvent& event);
    void keyPress(QKeyEvent& event);
    void keyRelease(QKeyEvent& event);
    void entered(Point at);
    void left();
    void focusChanged(bool focused);
    bool acceptsDrop(Point at, const QMimeData* data) const;
    void drop(QDropEvent& event);
    void resized(QSize oldSize, QSize newSize);
    void moved();
    void shown();
    void hidden();

private:
    void attachBoard();
    void endPress(Point at);
    void reportFrame();
    void applyCursor();
    void echoHovered();
    void settleRenderScale();
    void takeFocus();
    bool textHasFocus() const;
    Point boardPoint(Point screen) const;

    BoardCanvasView& m_view;
    InteractionInputTarget m_defaultTarget;
    CanvasInputTarget* m_target;
    CanvasModifiers m_modifiers;
    PinchAdapter m_pinch;
    std::unique_ptr<QObject> m_boardContext;
    std::unique_ptr<CanvasKeyFilter> m_keys;
    QPointer<CanvasInteraction> m_attached; // the controller of the board shown last
    std::unique_ptr<Timer> m_settle;
    // The board a wheel last moved, stored once the wheel rests.
    std::unique_ptr<Timer> m_scrollStore;
    QPointer<BoardModel> m_scrolled;
    double m_seenScale = 1;

    bool m_pressed = false;
    bool m_spaceDown = false;
    bool m_databasePointer = false;
    bool m_editorPointer = false;
    std::optional<double> m_magnifyStart;
    // For counting clicks: the last press's time, place and count.
    qint64 m_lastPressAt = -1;
    Point m_lastPressPoint;
    int m_lastClickCount = 0;
    QList<std::pair<QPointer<QObject>, PressTaker>> m_pressTakers;
    QList<std::pair<QPointer<QObject>, HelpTaker>> m_helpTakers;
    QList<std::pair<QPointer<QObject>, KeyTaker>> m_keyTakers;
};

} // namespace wexly
