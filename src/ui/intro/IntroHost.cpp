// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/intro/IntroHost.h"

#include "services/platform/Clock.h"
#include "services/platform/NotificationCenter.h"
#include "services/platform/Preferences.h"
#include "services/platform/TestRun.h"
#include "services/project/RecentProjects.h"
#include "ui/intro/PlanWelcomeSheet.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

namespace wexly {

namespace {

// Runs the wait before the first-run introduction and opens its sheet. The content's show and hide
// events start and end the wait, while a posted notification goes straight to the sheet. The
// stored flag is shared by the hosts of all windows and is read afresh at each check, so a host
// notices when another one has set it.
const QString seenKey = QStringLiteral("intro.seen");

bool seen() { return Preferences::standard().boolValue(seenKey); }

} // namespace

// The content becomes the QObject parent and deletes the host, so the caller must not delete the
// returned pointer.
IntroHost* IntroHost::install(QWidget* content) { return new IntroHost(content); }

IntroHost::IntroHost(QWidget* content) : QObject(content), m_content(content)
{
    // The window is looked up at each call, so the answer stays right if the content moves to
    // another window.
    appearsActive = [content] { return content->window()->isActiveWindow(); };
    content->installEventFilter(this);
    // A request by notification does not look at the stored flag or at isAutomated, so it can show
    // the introduction again.
    connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == QStringLiteral("wexly.showIntro") && m_content->isVisible() && appearsActive() && !shown())
            present();
    });
    // Content that is already visible may send no further Show event. This runs inside the
    // constructor, so it uses the default isAutomated; a replacement set after install comes too
    // late for it.
    if (content->isVisible())
        startFirstRun();
}

// Options must match a whole argument: "--script" counts, "--script=x" does not.
bool IntroHost::automated(const QStringList& arguments, bool testRun)
{
    for (const char* option : {"--checks", "--script", "--snapshot", "--shot-file", "--showcase"})
        if (arguments.contains(QLatin1String(option)))
            return true;
    return testRun;
}

bool IntroHost::automated() { return automated(QCoreApplication::arguments(), TestRun::isRunning()); }

void IntroHost::skipForReturningUsers()
{
    Preferences& preferences = Preferences::standard();
    if (preferences.boolValue(seenKey))
        return;
    if (!RecentProjects::load(preferences).isEmpty())
        preferences.setBool(seenKey, true);
}

bool IntroHost::shown() const { return m_sheet && m_sheet->isVisible(); }

bool IntroHost::waiting() const { return m_wait && m_wait->isActive(); }

// Only observes: the event still reaches the content. Repeated Show events are harmless because
// startFirstRun returns while a wait is running or once the flag is set.
bool IntroHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content) {
        if (event->type() == QEvent::Show)
            startFirstRun();
        else if (event->type() == QEvent::Hide && !event->spontaneous())
            // The content went away (a minimised window's has not): the wait ends early, and
            // ending it counts as its end, so the intro is counted as seen unshown.
            endWaitEarly();
    }
    return QObject::eventFilter(watched, event);
}

IntroHost::~IntroHost()
{
    // Content destroyed during the wait without being hidden first.
    endWaitEarly();
}

// Does nothing unless a wait is running, so hiding content that never started one leaves the flag
// alone. It does not use m_content, which is already being destroyed when the destructor calls
// this.
void IntroHost::endWaitEarly()
{
    if (!waiting())
        return;
    m_wait.reset();
    if (!seen())
        Preferences::standard().setBool(seenKey, true);
}

void IntroHost::startFirstRun()
{
    if (waiting() || isAutomated() || seen())
        return;
    m_wait = Clock::shared().startSingleShot(waitMs, [this] {
        // Another window may have shown it meanwhile.
        if (seen() || !m_content->isVisible())
            return;
        // Set before the sheet opens, so another window whose wait ends later finds the flag and
        // stays quiet.
        Preferences::standard().setBool(seenKey, true);
        present();
    });
}

void IntroHost::present()
{
    if (shown())
        return;
    auto* sheet = new PlanWelcomeSheet(IntroSlides::slides(), 0, false, m_content->window());
    // Closing deletes the sheet, and the QPointer then becomes null, so shown() turns false and a
    // later request builds a new one.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    // Window-modal: a sheet of this project window.
    sheet->open();
}

} // namespace wexly
