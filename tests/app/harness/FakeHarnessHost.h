// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A harness host over a list of window records: what the harness asks of windows is recorded.

#include "app/harness/HarnessHost.h"

#include <QtCore/QList>

namespace wexly::harness_test {

// Answers the harness from plain fields that a test fills in, and appends each request about a
// window to a list the test reads back. Closing also changes the state: the record stays in the
// list and only its visible flag goes off, so later queries still return it. Frame, size and
// full-screen requests leave the window records as they were.
class FakeHarnessHost final : public HarnessHost {
public:
    QList<HarnessWindow> list;
    std::optional<QRect> screen = QRect(0, 0, 1600, 1000);
    QList<HarnessMenu> menus;
    QString name = QStringLiteral("Wexly");

    QList<quintptr> closed;
    QList<std::pair<quintptr, QRect>> frames;
    QList<quintptr> fullScreens;
    QList<std::pair<quintptr, QSize>> contentSizes;

    quintptr add(const QString& title, bool visible = true, QRect frame = QRect(0, 0, 800, 600))
    {
        // Ids count up from 1 in the order of adding, so the window at list[0] has id 1.
        const quintptr id = quintptr(list.size() + 1);
        list.append({id, title, visible, frame, frame.size()});
        return id;
    }

    QList<HarnessWindow> windows() const override { return list; }
    void closeWindow(quintptr id) override
    {
        closed.append(id);
        for (HarnessWindow& window : list) {
            if (window.id == id)
                window.visible = false;
        }
    }
    void setWindowFrame(quintptr id, const QRect& frame) override { frames.append({id, frame}); }
    void toggleFullScreen(quintptr id) override { fullScreens.append(id); }
    void setContentSize(quintptr id, const QSize& size) override { contentSizes.append({id, size}); }
    std::optional<QRect> mainScreen() const override { return screen; }
    QList<HarnessMenu> mainMenu() const override { return menus; }
    QString displayName() const override { return name; }
};

} // namespace wexly::harness_test
