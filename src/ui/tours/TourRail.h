// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bar at the bottom of the canvas while a tour is written, has failed or plays: a close
// button, then the writing line, the failure with its ways on, or the tour's controls (stop
// segments with the current stop's progress, previous and next, voice, speed, auto-play and
// the counter). It draws the board's tour player and keeps only the hovered segment.

#include "ui/chrome/ChromeBar.h"
#include "ui/design/FocusRing.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace wexly {

class BoardModel;
class Button;
class Timer;
class TourPlayer;
class WindowLayout;

class TourRail final : public ChromeBar {
    Q_OBJECT
public:
    static constexpr double segmentGap = 4;
    static constexpr double slot = 26;
    static constexpr double placeholderWidth = 18;
    static constexpr double stubWidth = 4;

    // ---- the figures the rail is drawn by
    static double trackWidth(qsizetype count, bool stillWriting);
    static double segmentWidth(qsizetype count, bool stillWriting);
    // The lit part of the current segment's bar.
    static double litWidth(double barWidth, bool playing, double progress);
    // A segment's name for readers: its stop's place from 1, "：" and the stop's title.
    static QString segmentLabel(qsizetype index, const QString& title);
    // The second writing line.
    static QString writingLine(bool retrying, qsizetype scanned);
    // "1×" for exactly 1, else the value with "×".
    static QString speedLabel(double speed);
    static const QList<double>& speeds();
    // The hovered stop after the pointer left segment `left`: cleared only while it still is.
    static std::optional<qsizetype> afterLeave(std::optional<qsizetype> hovered, qsizetype left)
    {
        return hovered == left ? std::nullopt : hovered;
    }
    // The writing indicator's dot k and the generating placeholder at time t (seconds).
    static double dotOpacity(double t, int k);
    static double placeholderOpacity(double t);

    // The account's sign-in link, for a failure while nobody is signed in: it answers none when
    // no link is needed. The application installs it (the account views sit above the tours).
    static void setSignInLink(std::function<QWidget*(QWidget* parent, const QFont& font)> make);

    TourRail(BoardModel& board, WindowLayout& layout, QWidget* parent = nullptr);
    ~TourRail() override;

    const std::optional<qsizetype>& hoveredStop() const { return m_hovered; }
    void setHoveredStop(std::optional<qsizetype> value);
    // The object names of the controls shown now, left to right (tests and the harness).
    QStringList controls() const;
    // Texts shown now: the writing lines, the failure message, the counter, the speed label,
    // the auto-play caption.
    QStringList texts() const;
    // Whether frames are being drawn (the writing dots or the placeholder pulse).
    bool animating() const { return m_frames != nullptr; }
    QWidget* track() const;

signals:
    void hoveredStopChanged();

protected:
    bool event(QEvent* event) override;

private:
    class Track;
    class Dots;
    void rebuild();
    void addWriting();
    void addFailed();
    void addPlaying();
    Button* iconButton(const QString& symbol, const QString& name, const QString& hover, double w, double h);
    void placeBubbles();
    TourPlayer& player() const;
    static std::function<QWidget*(QWidget*, const QFont&)>& signInLinkFactory();

    QPointer<BoardModel> m_board;
    WindowLayout& m_layout;
    std::optional<qsizetype> m_hovered;
    Track* m_track = nullptr;
    // Kept across rebuilds and changed in place: a control built anew is named anew, and a
    // reader hears the same name again at every change of the player.
    QPointer<Button> m_speed;
    QPointer<Button> m_autoPlay;
    QPointer<QLabel> m_count;
    QPointer<QWidget> m_bubble;
    QPointer<QWidget> m_notice;
    std::unique_ptr<Timer> m_frames;
    QStringList m_texts;
    bool m_pending = false;
    // The keyboard's place a rebuild is to hand back, until it has.
    std::optional<FocusRing::Held> m_handingBack;
    quint64 m_rebuilds = 0;
};

} // namespace wexly
