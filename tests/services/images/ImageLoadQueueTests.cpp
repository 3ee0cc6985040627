// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageTestSupport.h"

#include "services/images/ImageLoadQueue.h"

#include <QtCore/QMap>

#include <condition_variable>
#include <mutex>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace image_load_queue_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Work functions that record when they start and finish only when the test lets them.
class FakeWork {
public:
    // The returned function keeps a bare pointer to this object, so a FakeWork must outlive every
    // queue that runs its works. A width of 0 makes the work return a null image, the case of a
    // decode that yields nothing.
    ImageLoadQueue::Work work(const QString& key, int width = 1)
    {
        return [this, key, width] {
            std::unique_lock lock(m_mutex);
            m_started.append(key);
            m_changed.notify_all();
            // Waiting gives up the mutex, so other works can note their start and the test can
            // call release meanwhile. The condition is tested before the first sleep, so a key
            // released early passes straight through.
            m_changed.wait(lock, [&] { return m_all || m_released.contains(key); });
            return width > 0 ? QImage(width, 1, QImage::Format_RGB32) : QImage();
        };
    }
    // Lets every work finish, so that a failed test does not leave its queue waiting.
    void releaseAll()
    {
        const std::lock_guard lock(m_mutex);
        m_all = true;
        m_changed.notify_all();
    }
    void release(const QString& key)
    {
        const std::lock_guard lock(m_mutex);
        // A released key is never taken off the list, so a later work under the same key runs to
        // its end at once. The third request for "k" further down relies on this.
        m_released.append(key);
        // Works and waitForStarts sleep on the same variable with different conditions; waking a
        // single thread could pick one that has to go back to sleep.
        m_changed.notify_all();
    }
    QStringList started() const
    {
        const std::lock_guard lock(m_mutex);
        return m_started;
    }
    // Waits (without the event loop: work runs on its own threads) until `count` have started.
    bool waitForStarts(qsizetype count)
    {
        std::unique_lock lock(m_mutex);
        // Gives false after ten seconds instead of hanging. More starts than asked for also
        // satisfy it, so the tests compare the list itself where the exact starts matter.
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_started.size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_started;
    QStringList m_released;
    bool m_all = false;
};

struct Results {
    QMap<QString, QList<QImage>> images;
    int count = 0;
    ImageLoadQueue::Done into(const QString& name)
    {
        return [this, name](const QImage& image) {
            // Delivery on the application's thread is part of what is tested, and it is also why
            // the map and the counter need no lock.
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            images[name].append(image);
            ++count;
        };
    }
};

// The queue goes first when a test ends, after every work was let go.
struct Rig {
    // Members are destroyed in reverse order, so the works' owner has to be declared before the
    // queue that runs them.
    FakeWork fake;
    ImageLoadQueue queue;
    // A destructor's body runs before its members go, so blocked works are already free when the
    // queue is destroyed.
    ~Rig() { fake.releaseAll(); }
};

TEST(ImageLoadQueue, atMostTwoDecodesRunAndAThirdWaitsForASlot)
{
    Rig rig;
    FakeWork& fake = rig.fake;
    ImageLoadQueue& queue = rig.queue;
    Results results;
    for (const QString& key : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        queue.image(key, false, fake.work(key), nullptr, results.into(key));
    // Both works are still blocked here, so the counts below cannot change while they are read.
    ASSERT_TRUE(fake.waitForStarts(2));
    EXPECT_EQ(queue.activeCount(), 2);
    EXPECT_EQ(queue.waitingCount(), 1);
    QStringList first = fake.started();
    first.sort(); // the two start at once
    EXPECT_EQ(first, QStringList({QStringLiteral("a"), QStringLiteral("b")}));

    // Only one of the two slots opens, as "a" is still held. "c" has to start while this thread
    // blocks in waitForStarts, so starting a waiter must not depend on the main event loop.
    fake.release(QStringLiteral("b"));
    ASSERT_TRUE(fake.waitForStarts(3));
    EXPECT_EQ(fake.started().last(), QStringLiteral("c"));
    fake.release(QStringLiteral("a"));
    fake.release(QStringLiteral("c"));
    ASSERT_TRUE(waitUntil([&] { return results.count == 3; }));
    EXPECT_EQ(queue.activeCount(), 0);
}

TEST(ImageLoadQueue, requestsForAKeyUnderWayShareItsOneDecode)
{
    Rig rig;
    FakeWork& fake = rig.fake;
    ImageLoadQueue& queue = rig.queue;
    Results results;
    queue.image(QStringLiteral("k"), false, fake.work(QStringLiteral("k"), 7), nullptr, results.into(QStringLiteral("first")));
    ASSERT_TRUE(fake.waitForStarts(1));
    // The widths tell the works apart: 7 from the first request, 9 from this one. Both results
    // must be 7 wide, since this work never runs.
    queue.image(QStringLiteral("k"), false, fake.work(QStringLiteral("k"), 9), nullptr, results.into(QStringLiteral("second")));
    fake.release(QStringLiteral("k"));
    ASSERT_TRUE(waitUntil([&] { return results.count == 2; }));
    EXPECT_EQ(fake.started(), QStringList({QStringLiteral("k")}));
    EXPECT_EQ(results.images[QStringLiteral("first")].first().width(), 7);
    // Equal cache keys mean that both requests got the same shared pixels, not two equal decodes.
    EXPECT_EQ(results.images[QStringLiteral("first")].first().cacheKey(),
              results.images[QStringLiteral("second")].first().cacheKey());

    // Once handed back, the key decodes anew; no image reaches every request as none.
    queue.image(QStringLiteral("k"), false, fake.work(QStringLiteral("k"), 0), nullptr, results.into(QStringLiteral("third")));
    ASSERT_TRUE(fake.waitForStarts(2));
    ASSERT_TRUE(waitUntil([&] { return results.count == 3; }));
    EXPECT_TRUE(results.images[QStringLiteral("third")].first().isNull());
}

TEST(ImageLoadQueue, urgentWaitersStartFirstThenTheNewest)
{
    Rig rig;
    FakeWork& fake = rig.fake;
    ImageLoadQueue& queue = rig.queue;
    Results results;
    for (const QString& key : {QStringLiteral("x"), QStringLiteral("y")})
        queue.image(key, false, fake.work(key), nullptr, results.into(key));
    // "x" and "y" now hold both slots, so the four requests below have to wait and can be ordered.
    ASSERT_TRUE(fake.waitForStarts(2));
    const struct {
        const char* key;
        bool urgent;
    } waiters[] = {{"A", false}, {"B", true}, {"C", false}, {"D", true}};
    for (const auto& waiter : waiters) {
        const QString key = QString::fromLatin1(waiter.key);
        queue.image(key, waiter.urgent, fake.work(key), nullptr, results.into(key));
    }
    EXPECT_EQ(queue.waitingCount(), 4);
    // One slot at a time: each started waiter is released before the next slot opens.
    fake.release(QStringLiteral("x"));
    // "y" keeps its slot until the end, so a single slot serves the waiters and their order is
    // exact. The third start is at index 2 and must be "D": urgent and newer than "B". Then come
    // "B", "C" and "A".
    qsizetype starts = 2;
    for (const QString& key : {QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}) {
        ASSERT_TRUE(fake.waitForStarts(++starts));
        EXPECT_EQ(fake.started().value(starts - 1), key);
        fake.release(key);
    }
    fake.release(QStringLiteral("y"));
    ASSERT_TRUE(waitUntil([&] { return results.count == 6; }));
}

TEST(ImageLoadQueue, anUrgentRequestRaisesTheWaitingLoadOfItsKey)
{
    Rig rig;
    FakeWork& fake = rig.fake;
    ImageLoadQueue& queue = rig.queue;
    Results results;
    for (const QString& key : {QStringLiteral("x"), QStringLiteral("y")})
        queue.image(key, false, fake.work(key), nullptr, results.into(key));
    ASSERT_TRUE(fake.waitForStarts(2));
    queue.image(QStringLiteral("p"), false, fake.work(QStringLiteral("p"), 3), nullptr, results.into(QStringLiteral("p1")));
    queue.image(QStringLiteral("q"), false, fake.work(QStringLiteral("q")), nullptr, results.into(QStringLiteral("q")));
    // The key is already waiting, so this adds no entry: "p" and "q" make two. The work of width 5
    // is dropped in favour of the first one.
    queue.image(QStringLiteral("p"), true, fake.work(QStringLiteral("p"), 5), nullptr, results.into(QStringLiteral("p2")));
    EXPECT_EQ(queue.waitingCount(), 2) << "the urgent request joined the waiting load";

    fake.release(QStringLiteral("x"));
    ASSERT_TRUE(fake.waitForStarts(3));
    EXPECT_EQ(fake.started().last(), QStringLiteral("p")) << "raised above the newer q";
    for (const QString& key : {QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("y")})
        fake.release(key);
    // Four works give five results, because "p" answers two requests.
    ASSERT_TRUE(waitUntil([&] { return results.count == 5; }));
    EXPECT_EQ(results.images[QStringLiteral("p1")].first().width(), 3);
    EXPECT_EQ(results.images[QStringLiteral("p2")].first().width(), 3) << "the earlier request's work served both";
}

TEST(ImageLoadQueue, aGoneContextGetsNothing)
{
    Rig rig;
    FakeWork& fake = rig.fake;
    ImageLoadQueue& queue = rig.queue;
    Results results;
    auto context = std::make_unique<QObject>();
    queue.image(QStringLiteral("k"), false, fake.work(QStringLiteral("k")), context.get(), results.into(QStringLiteral("gone")));
    // No work is needed here, because the request joins the load of "k" that the line above began.
    queue.image(QStringLiteral("k"), false, nullptr, nullptr, results.into(QStringLiteral("kept")));
    ASSERT_TRUE(fake.waitForStarts(1));
    // The context goes while the work is still blocked, so its result is certain to arrive too
    // late for it.
    context.reset();
    fake.release(QStringLiteral("k"));
    ASSERT_TRUE(waitUntil([&] { return results.count == 1; }));
    EXPECT_TRUE(results.images.contains(QStringLiteral("kept")));
    EXPECT_FALSE(results.images.contains(QStringLiteral("gone")));
}

} // namespace

} // namespace image_load_queue_tests
