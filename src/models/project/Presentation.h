// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A slide show on the board canvas itself: the viewport is fitted to the current slide, keys
// move through the deck, the pictures of the slides around are prepared ahead, the windows
// are arranged for the show and everything the show changed is put back at its end. One per
// project model; windows and screens go through ShowWindows, pictures through ShowPictures,
// and every delay through the shared clock.

#include "domain/core/Date.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "models/board/CanvasViewport.h"
#include "models/project/ShowWindows.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtGui/QImage>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QKeyEvent;

namespace wexly {

class BoardModel;
class ShowPictures;
class Timer;
struct BoardNode;
struct SlideRenderKey;

class Presentation final : public QObject {
    Q_OBJECT
public:
    enum class Style { fullScreen, windowed };

    // What the show reaches of its project: the shown board, the switch to the board surface
    // with the palette closed, and the project folder.
    struct Project {
        std::function<BoardModel*()> boardModel;
        std::function<void()> showBoard;
        QString root;
    };

    // Delays of the show, in milliseconds.
    static constexpr int sharpWaitMs = 300;
    static constexpr int captureDelayMs = 400;
    static constexpr int captureAfterStartMs = 1200;
    static constexpr int confirmFullScreenMs = 1500;
    static constexpr int leaveFullScreenMs = 900;
    static constexpr int beforeFullScreenMs = 150;
    static constexpr int settleCheckMs = 16;
    static constexpr int settleLimitMs = 2000;
    // How long after a show the window's return to its size may take.
    static constexpr int keepViewportMs = 4000;
    // Captures are kept at most this wide, and only this many of the latest shown; all but the
    // few latest, which the presenter may show large, at most as wide as its list needs.
    static constexpr int snapshotWidth = 960;
    static constexpr int snapshotCount = 60;
    static constexpr int sharpSnapshotCount = 4;
    static constexpr int listSnapshotWidth = 320;
    // The image cache's largest tier: no picture is asked for at more pixels.
    static constexpr double maximumPixels = 4096;

    explicit Presentation(QObject* parent = nullptr);
    ~Presentation() override;

    void attach(Project project);
    // The windows of the project window's view; none leaves the show in the model alone.
    void setWindows(ShowWindows* windows);
    ShowWindows* windows() const { return m_windows; }
    void setPictures(std::unique_ptr<ShowPictures> pictures);

    // ---- observed
    bool isActive() const { return m_isActive; }
    // Inside end(): what it changes first is already signalled while isActive still holds.
    bool isEnding() const { return m_ending; }
    const QList<QUuid>& slides() const { return m_slides; }
    int index() const { return m_index; }
    const std::optional<Date>& startedAt() const { return m_startedAt; }
    Style style() const { return m_style; }
    bool showsNotesOverlay() const { return m_showsNotesOverlay; }
    void setShowsNotesOverlay(bool value);
    int pointerMoves() const { return m_pointerMoves; }
    const QString& typedNumber() const { return m_typedNumber; }
    bool presenterOpen() const { return m_presenterOpen; }
    // The capture of a slide as last shown in this show; null without one.
    QImage snapshot(const QUuid& slide) const { return m_snapshots.value(slide); }
    int snapshotTotal() const { return int(m_snapshots.size()); }

    std::optional<QUuid> currentID() const;
    std::optional<QUuid> nextID() const;
    // The board model the running show fits; none between shows.
    BoardModel* board() const;

    // ---- operations
    void start(const std::optional<QUuid>& from, Style style);
    void go(int to);
    void next();
    void previous();
    void end();
    void fit(bool animated);
    std::optional<Rect> currentScreenRect() const;
    void pointerMoved();
    void swapScreens();
    // Decides one key press during a show; true when it is consumed.
    bool handle(const QKeyEvent& event);
    // Whether handle() consumes a press of this key, whatever the show's state.
    static bool consumes(int key, Qt::KeyboardModifiers modifiers);
    // The presenter window was closed by hand: the show ends.
    void presenterClosed();

    // The frame of a presenter window on a screen, and docked beside a window.
    static Rect presenterFrame(const ShowWindows::Screen& screen);
    static Rect dockedFrame(const ShowWindows::Screen& screen, const Rect& window);
    // The scale at which the show draws a slide frame on a canvas of this size.
    static std::optional<double> fitScale(const Rect& slide, Size canvas);

    // A picture a slide needs at the show's scale.
    struct Asset {
        enum class Kind { image, html };
        Kind kind = Kind::image;
        QString path;
        std::optional<qint64> page;
        double pixels = 0;
        std::shared_ptr<SlideRenderKey> key;
    };
    QList<Asset> assets(int position) const;
    bool isSharp(int position) const;

    // Whether a show of this board model runs (its slides draw without their outlines).
    static bool presents(const BoardModel* board);

signals:
    void isActiveChanged();
    void slidesChanged();
    void indexChanged();
    void startedAtChanged();
    void styleChanged();
    void showsNotesOverlayChanged();
    void pointerMovesChanged();
    void typedNumberChanged();
    void presenterOpenChanged();
    void snapshotsChanged();
    // The show is about to end, nothing of it changed yet: what fades out with it takes its
    // last look now.
    void leaving();

private:
    void setActive(bool value);
    void setIndex(int value);
    void setTypedNumber(const QString& value);
    void setPresenterOpen(bool value);
    void jumpToTypedNumber();

    const BoardNode* currentNode() const;
    void readySharp(int position, int withinMs, std::function<void()> done);
    void prefetch();
    void captureCurrent();
    void storeSnapshot(const QUuid& id, const QImage& image);

    void settled(std::function<void()> then);
    void arrangeWindows();
    void enterFullScreenLater(bool raise);
    void confirmFullScreen();
    void openPresenter(int screen, bool docked);
    void restoreWindow(bool leaveFullScreen, std::optional<Rect> frame);
    void keepViewportThroughResize(const CanvasViewport& viewport);

    // Runs `then` after `ms` on the shared clock while this controller lives.
    void after(int ms, std::function<void()> then);

    Project m_project;
    ShowWindows* m_windows = nullptr;
    std::unique_ptr<ShowPictures> m_pictures;

    bool m_isActive = false;
    QList<QUuid> m_slides;
    int m_index = 0;
    std::optional<Date> m_startedAt;
    Style m_style = Style::fullScreen;
    bool m_showsNotesOverlay = false;
    int m_pointerMoves = 0;
    QString m_typedNumber;
    bool m_presenterOpen = false;
    IdMap<QImage> m_snapshots;
    QList<QUuid> m_snapshotOrder; // oldest first

    QPointer<BoardModel> m_board;
    const BoardModel* m_presented = nullptr; // the key in the set of shown boards
    std::optional<CanvasViewport> m_savedViewport;
    QList<QUuid> m_savedSelection;
    std::optional<Rect> m_savedWindowFrame;
    bool m_enteredFullScreen = false;
    QMetaObject::Connection m_resizeObserver;
    Size m_canvasSizeBefore;
    QMetaObject::Connection m_viewportKeeper;
    bool m_ending = false;
    int m_moves = 0;

    std::map<quint64, std::unique_ptr<Timer>> m_timers;
    quint64 m_timerSequence = 0;
};

} // namespace wexly
