// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/LogRing.h"


#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <atomic>
#include <deque>

namespace wexly::LogRing {

namespace {

// Keeps recent log messages in a queue guarded by one mutex. Qt's message handler passes matching
// messages to record(), which shortens them and drops the oldest beyond the capacity, then
// forwards every message to the handler before it. entries() copies a selection out under the same
// lock.
struct Ring {
    QMutex mutex;
    std::deque<Entry> entries;
};

Ring& ring()
{
    static Ring* kept = new Ring; // outlives every thread that may still log at exit
    return *kept;
}

QtMessageHandler previous = nullptr;
std::atomic<bool> installed{false};

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QLatin1StringView(context.category).startsWith(QLatin1StringView("io.wexly.")))
        record(QString::fromLatin1(context.category), message, Date::now());
    if (previous)
        previous(type, context, message);
}

} // namespace

void install()
{
    // A second installation would get this handler back as `previous`, and it would then call
    // itself without end.
    if (installed.exchange(true))
        return;
    previous = qInstallMessageHandler(handler);
}

void record(const QString& category, const QString& message, Date time)
{
    if (!category.startsWith(u"io.wexly."))
        return;
    Ring& r = ring();
    QMutexLocker lock(&r.mutex);
    r.entries.push_back({time, category, message.left(4096)});
    while (r.entries.size() > size_t(capacity))
        r.entries.pop_front();
}

QList<Entry> entries(Date since, int limit)
{
    Ring& r = ring();
    QMutexLocker lock(&r.mutex);
    QList<Entry> out;
    // Walking from the newest end makes `limit` drop the oldest; prepending restores the order.
    // With a, b, c and limit 2 the result is b, c.
    for (auto it = r.entries.rbegin(); it != r.entries.rend() && out.size() < limit; ++it)
        if (it->time.secondsSince2001 >= since.secondsSince2001)
            out.prepend(*it);
    return out;
}

void clear()
{
    Ring& r = ring();
    QMutexLocker lock(&r.mutex);
    r.entries.clear();
}

} // namespace wexly::LogRing
