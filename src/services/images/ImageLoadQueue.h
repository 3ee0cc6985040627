// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <mutex>

namespace wexly {

// Decodes pictures in the background, at most two at a time. Requests for a key whose load
// is under way share that load; urgent requests overtake the others, and among requests of
// the same urgency the most recent starts first. Results come back on the thread that made
// the queue (the main thread).
class ImageLoadQueue final {
public:
    // Runs on a worker thread; a null image is none. Two may run at the same time.
    using Work = std::function<QImage()>;
    using Done = std::function<void(const QImage&)>;
    static constexpr int maxRunning = 2;

    ImageLoadQueue();
    ~ImageLoadQueue(); // waits for running work; waiting loads never start
    ImageLoadQueue(const ImageLoadQueue&) = delete;
    ImageLoadQueue& operator=(const ImageLoadQueue&) = delete;

    static ImageLoadQueue& shared();

    // `done` gets the image of the load of `key`, which may be the work of an earlier request;
    // it is not called once `context` (when given) is gone.
    void image(const QString& key, bool urgent, Work work, const QObject* context, Done done);

    int activeCount() const;
    int waitingCount() const;

private:
    struct Delivery {
        QPointer<const QObject> context;
        bool guarded = false;
        Done done;
    };
    struct Load {
        QString key;
        Work work;
        QList<Delivery> deliveries;
        bool urgent = false;
        quint64 order = 0;
    };

    void start(const std::shared_ptr<Load>& load);
    void finish(const std::shared_ptr<Load>& load, const QImage& image);

    mutable std::mutex m_mutex;
    QHash<QString, std::shared_ptr<Load>> m_running;
    QList<std::shared_ptr<Load>> m_waiters;
    int m_active = 0;
    quint64 m_count = 0;
    QObject m_home; // on the thread that made the queue
    QThreadPool m_pool;
};

} // namespace wexly
