// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QuitSignals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wexly::QuitSignals {

namespace {

// Carries a quit signal out of the handler, where few calls are allowed, into the event loop:
// onSignal() writes to the first end, and the notifier watching the second runs the callback.
int pipeEnds[2] = {-1, -1};

void onSignal(int number)
{
    // The write may change errno under the code the signal interrupted.
    const int saved = errno;
    const char byte = char(number);
    // Async-signal-safe; a full pipe already holds a wake-up.
    [[maybe_unused]] const auto written = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

} // namespace

int descriptor()
{
    return pipeEnds[1];
}

bool install(std::function<void()> quit)
{
    if (pipeEnds[0] >= 0)
        return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0)
        return false;
    auto* notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [quit = std::move(quit)] {
        char buffer[64];
        // Empties the socket, so signals that came close together quit once; being non-blocking,
        // the read ends the loop when nothing is left.
        while (::read(pipeEnds[1], buffer, sizeof buffer) > 0) {
        }
        quit();
    });
    // Set last, so the handler finds both ends open.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace wexly::QuitSignals
