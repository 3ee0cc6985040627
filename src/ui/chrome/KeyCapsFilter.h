// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Watches a window's keys for Ctrl held by itself: after 0.45 s on the shared clock it asks
// for the key caps of the tool bar; any other key or modifier change hides them at once, and so
// does the window losing the keys or a pointer event without Ctrl. It filters the window's
// QWindow, which sees each key once, never consumes an event and keeps nothing but whether the
// caps are shown.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

class QKeyEvent;
class QWindow;

namespace wexly {

class Timer;

class KeyCapsFilter final : public QObject {
    Q_OBJECT
public:
    static constexpr int delayMs = 450;

    explicit KeyCapsFilter(QObject* parent = nullptr);
    ~KeyCapsFilter() override;

    // Filters this window's keys, leaving the one filtered before; none stops watching.
    void watch(QWindow* window);
    QWindow* window() const;
    bool showsKeys() const { return m_showsKeys; }

    // Whether a key event leaves Ctrl held by itself.
    static bool isCtrlAlone(const QKeyEvent& event);

    // Never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void showsKeysChanged(bool shows);

private:
    // No caps, and no wait for them.
    void hideKeys();
    void setShowsKeys(bool value);

    QPointer<QWindow> m_window;
    std::unique_ptr<Timer> m_delay;
    bool m_showsKeys = false;
};

} // namespace wexly
