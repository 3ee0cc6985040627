// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/images/ImageLoadQueue.h"

#include <QtCore/QMetaObject>

namespace wexly {

// Runs picture loads on a small pool and posts each result to the thread that made the queue. A
// request joins the load already held for its key, takes a free slot or waits in m_waiters. A
// finishing worker removes its load, passes its slot to the best waiter and posts the image to the
// callbacks. One mutex guards the lists and counts; the callbacks run outside it.
ImageLoadQueue::ImageLoadQueue()
{
    m_pool.setMaxThreadCount(maxRunning);
}

ImageLoadQueue::~ImageLoadQueue()
{
    {
        // The lock must be released before the wait below, since finish() takes it on the worker.
        const std::lock_guard lock(m_mutex);
        m_waiters.clear();
    }
    m_pool.waitForDone();
}

ImageLoadQueue& ImageLoadQueue::shared()
{
    // Kept past the end of main: decodes still running then must not find it gone.
    static ImageLoadQueue* queue = new ImageLoadQueue;
    return *queue;
}

void ImageLoadQueue::image(const QString& key, bool urgent, Work work, const QObject* context, Done done)
{
    const std::lock_guard lock(m_mutex);
    if (urgent) {
        for (const std::shared_ptr<Load>& waiter : std::as_const(m_waiters))
            if (waiter->key == key)
                waiter->urgent = true;
    }
    Delivery delivery{context, context != nullptr, std::move(done)};
    // m_running holds waiting loads as well as running ones, so a request can join either; its own
    // work is then dropped unrun.
    if (const auto found = m_running.constFind(key); found != m_running.cend()) {
        (*found)->deliveries.append(std::move(delivery));
        return;
    }
    auto load = std::make_shared<Load>();
    load->key = key;
    load->work = std::move(work);
    load->deliveries.append(std::move(delivery));
    load->urgent = urgent;
    m_running.insert(key, load);
    if (m_active < maxRunning) {
        ++m_active;
        start(load);
    } else {
        load->order = ++m_count;
        m_waiters.append(load);
    }
}

void ImageLoadQueue::start(const std::shared_ptr<Load>& load)
{
    m_pool.start([this, load] { finish(load, load->work ? load->work() : QImage()); });
}

void ImageLoadQueue::finish(const std::shared_ptr<Load>& load, const QImage& image)
{
    QList<Delivery> deliveries;
    {
        const std::lock_guard lock(m_mutex);
        // Done under the same lock that takes the deliveries, so a later request makes a new load
        // instead of joining one already answered.
        if (m_running.value(load->key) == load)
            m_running.remove(load->key);
        deliveries = std::move(load->deliveries);
        load->work = nullptr;
        if (m_waiters.isEmpty()) {
            --m_active;
        } else {
            // Urgent before the rest; among equals the most recently arrived. The slot
            // passes straight on.
            qsizetype best = 0;
            // Waiters with orders 1 (urgent), 2 and 3 (not urgent) start as 1, 3, 2.
            for (qsizetype i = 1; i < m_waiters.size(); ++i) {
                const Load& candidate = *m_waiters[i];
                const Load& chosen = *m_waiters[best];
                if (candidate.urgent != chosen.urgent ? candidate.urgent : candidate.order > chosen.order)
                    best = i;
            }
            start(m_waiters.takeAt(best));
        }
    }
    QMetaObject::invokeMethod(
        &m_home,
        [deliveries = std::move(deliveries), image] {
            for (const Delivery& delivery : deliveries) {
                // A null pointer means a dead owner only when a context was given; requests
                // without one are still answered.
                if (delivery.guarded && !delivery.context)
                    continue;
                if (delivery.done)
                    delivery.done(image);
            }
        },
        Qt::QueuedConnection);
}

int ImageLoadQueue::activeCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_active;
}

int ImageLoadQueue::waitingCount() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_waiters.size());
}

} // namespace wexly
