// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelTableMeasures.h"

#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QThreadPool>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace wexly {

namespace {

const QString queueName = QStringLiteral("tableMeasuresAside");

// One table measured aside. The worker holds it too: the queue's end stops the measuring and
// clears `receiver` under the lock, so the worker never posts to a queue that is gone.
struct MeasureJob {
    JSONObject props;
    std::atomic<bool> stop{false};
    std::mutex lock;
    QObject* receiver = nullptr;
};

// The model's measurings under way, a child of the model so that they end with it.
class MeasureQueue final : public QObject {
public:
    explicit MeasureQueue(BoardModel& model) : QObject(&model), m_model(model) { setObjectName(queueName); }
    ~MeasureQueue() override
    {
        for (const std::shared_ptr<MeasureJob>& job : std::as_const(jobs)) {
            job->stop = true;
            std::lock_guard guard(job->lock);
            job->receiver = nullptr;
        }
    }

    static MeasureQueue* of(const BoardModel& model)
    {
        for (QObject* child : model.children()) {
            if (child->objectName() == queueName)
                return dynamic_cast<MeasureQueue*>(child);
        }
        return nullptr;
    }

    void landed(const std::shared_ptr<MeasureJob>& job, std::optional<Size> size);

    QList<std::shared_ptr<MeasureJob>> jobs;

private:
    BoardModel& m_model;
};

bool differs(Size a, Size b) { return std::abs(a.width - b.width) > 0.5 || std::abs(a.height - b.height) > 0.5; }

// The history entries holding the props take the measured size, so that undo and redo land it.
bool patched(IdMap<std::optional<BoardNode>>& nodes, const JSONObject& props, Size size)
{
    // Found through a read-only pass: writing detaches the map, which most entries never need.
    QList<IdKey> found;
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
        const std::optional<BoardNode>& node = it.value();
        if (node && node->kind == NodeKind::table && differs(node->frame.size, size) && node->props == props)
            found.append(it.key());
    }
    for (const IdKey& id : found)
        nodes[id]->frame.size = size;
    return !found.isEmpty();
}

QList<Activity> patchedHistory(QList<Activity> activities, const JSONObject& props, Size size, bool& changed)
{
    for (qsizetype i = 0; i < activities.size(); ++i) {
        Activity copy = activities.at(i); // shares its maps until one is written
        const bool before = patched(copy.nodesBefore, props, size);
        const bool after = patched(copy.nodesAfter, props, size);
        if (before || after) {
            activities[i] = std::move(copy);
            changed = true;
        }
    }
    return activities;
}

void MeasureQueue::landed(const std::shared_ptr<MeasureJob>& job, std::optional<Size> size)
{
    jobs.removeOne(job);
    if (!size)
        return;
    bool changed = false;
    const QList<Activity> activities = patchedHistory(m_model.activities(), job->props, *size, changed);
    if (changed)
        m_model.setActivities(activities);
    changed = false;
    const QList<Activity> redo = patchedHistory(m_model.redoStack(), job->props, *size, changed);
    if (changed)
        m_model.setRedoStack(redo);

    // The node showing the props measured; a table edited or removed meanwhile shows others.
    IdMap<std::optional<BoardNode>> fits;
    for (const BoardNode& node : m_model.board().nodes) {
        if (node.kind == NodeKind::table && differs(node.frame.size, *size) && node.props == job->props) {
            BoardNode fitted = node;
            fitted.frame.size = *size;
            fits.insert(node.id, std::move(fitted));
        }
    }
    if (fits.isEmpty())
        return;
    Board board = m_model.board();
    board.restore(fits, {}, {});
    m_model.setBoard(board);
    IdSet touched;
    for (auto it = fits.cbegin(); it != fits.cend(); ++it)
        touched.insert(it.key());
    m_model.syncStates(touched);
    if (m_model.onChange())
        m_model.onChange()(m_model.board());
}

} // namespace

void measureTablesAside(BoardModel& model, const QList<JSONObject>& deferred, const Activity& activity)
{
    MeasureQueue* queue = MeasureQueue::of(model);
    if (!queue)
        queue = new MeasureQueue(model);
    for (const JSONObject& props : deferred) {
        if (std::any_of(queue->jobs.cbegin(), queue->jobs.cend(), [&](const auto& job) { return job->props == props; }))
            continue;
        std::optional<JSONObject> before;
        for (auto it = activity.nodesAfter.cbegin(); it != activity.nodesAfter.cend() && !before; ++it) {
            if (it.value() && it.value()->kind == NodeKind::table && it.value()->props == props) {
                if (const std::optional<BoardNode> old = activity.nodesBefore.value(it.key()))
                    before = old->props;
            }
        }
        TableMetrics::putStandIn(props, TableMetrics::estimated(props, before));
        auto job = std::make_shared<MeasureJob>();
        job->props = props;
        job->receiver = queue;
        queue->jobs.append(job);
        QThreadPool::globalInstance()->start([job] {
            const std::optional<Size> size = TableMetrics::measureAside(job->props, job->stop);
            // The measures are kept now (or the model is gone): asks answer them from here on.
            TableMetrics::dropStandIn(job->props);
            std::lock_guard guard(job->lock);
            if (auto* receiver = static_cast<MeasureQueue*>(job->receiver))
                QMetaObject::invokeMethod(receiver, [receiver, job, size] { receiver->landed(job, size); }, Qt::QueuedConnection);
        });
    }
}

int tablesMeasuringAside(const BoardModel& model)
{
    const MeasureQueue* queue = MeasureQueue::of(model);
    return queue ? int(queue->jobs.size()) : 0;
}

} // namespace wexly
