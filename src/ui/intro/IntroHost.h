// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Decides when the first-run introduction shows in a project window and shows it: once per
// user, 1.2 s after the window's content comes on screen while "intro.seen" is unset, and
// again whenever the Help menu posts "wexly.showIntro" while this window is the active one.
// A window that goes away during the wait shows nothing, but the intro counts as seen all the
// same: its wait ended, and the wait's end is what marks it.

#include "ui/intro/PlanWelcomeSheet.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace wexly {

class Timer;

class IntroHost : public QObject {
    Q_OBJECT
public:
    static constexpr int waitMs = 1200;

    // Carried by `content` (the project window's content) and ending with it.
    static IntroHost* install(QWidget* content);
    ~IntroHost() override;

    // Whether the process runs under automation or a test runner: no automatic intro then.
    static bool automated();
    static bool automated(const QStringList& arguments, bool testRun);
    // At launch: a returning user (with recent projects) counts as having seen the intro.
    static void skipForReturningUsers();

    // Replaceable for tests: whether the window has active appearance, and `automated`.
    std::function<bool()> appearsActive;
    std::function<bool()> isAutomated = [] { return automated(); };

    bool shown() const;
    PlanWelcomeSheet* sheet() const { return m_sheet; }
    bool waiting() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit IntroHost(QWidget* content);
    void startFirstRun();
    void endWaitEarly();
    void present();

    QWidget* m_content;
    std::unique_ptr<Timer> m_wait;
    QPointer<PlanWelcomeSheet> m_sheet;
};

} // namespace wexly
