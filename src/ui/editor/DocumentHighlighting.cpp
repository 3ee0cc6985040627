// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/DocumentHighlighting.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace wexly {

namespace {

// Slices of a parse that ran out of budget, between turns of the event loop.
constexpr std::chrono::milliseconds resumeSliceBudget{40};
// On the pool nothing waits for the parse but the document itself.
constexpr std::chrono::milliseconds poolBudget{60000};

} // namespace

// Shared by the pool task and the document, so it outlives whichever lets go first. The mutex
// guards result, changed and done; done is set last, and finish() waits for it.
struct DocumentHighlighting::Job {
    std::mutex mutex;
    std::condition_variable finished;
    std::unique_ptr<Highlighter> result;
    QList<ByteRange> changed;
    bool done = false;
};

namespace {

const QList<ByteRange> everything{{0, UINT32_MAX}};

} // namespace

DocumentHighlighting::DocumentHighlighting(const CodeLanguage& language, QObject* parent)
    : QObject(parent), m_language(language)
{
    // With a zero interval the timer fires once the waiting events are handled. As it is single
    // shot, resumeSlice() starts it again for each further slice, which lets input through in
    // between.
    m_resume.setSingleShot(true);
    m_resume.setInterval(0);
    connect(&m_resume, &QTimer::timeout, this, &DocumentHighlighting::resumeSlice);
}

// A parse still on the pool keeps its job alive and finds nobody to hand its tree to.
DocumentHighlighting::~DocumentHighlighting() = default;

void DocumentHighlighting::setText(QByteArray utf8)
{
    // Letting go of the job makes the m_job comparison in its queued callback fail, so a tree of
    // the former text is dropped. m_held is left alone: a hold that is open stays open for the new
    // text.
    m_job.reset();
    m_pending.clear();
    m_resume.stop();
    m_heldEdits = false;
    m_highlighter.reset();
    m_highlights = false;
    // m_highlights is still false here, so edit() returns at once for a text over the limit.
    if (utf8.size() > sizeLimit)
        return;
    auto highlighter = std::make_unique<Highlighter>(m_language);
    if (!highlighter->canHighlight())
        return;
    m_highlights = true;
    // Exactly 1 MiB still parses here, one byte more goes to the pool. False from setText() means
    // the budget ran out and the timer has to go on with it.
    if (utf8.size() <= poolThreshold) {
        if (!highlighter->setText(std::move(utf8)))
            m_resume.start();
        m_highlighter = std::move(highlighter);
        return;
    }
    startJob(std::move(highlighter), std::move(utf8));
}

// While the job has the highlighter, m_highlighter is null: ready() is false and edit() queues
// what comes in.
void DocumentHighlighting::startJob(std::unique_ptr<Highlighter> highlighter, std::optional<QByteArray> text)
{
    auto job = std::make_shared<Job>();
    job->result = std::move(highlighter);
    m_job = job;
    QPointer<DocumentHighlighting> self(this);
    // The highlighter is the job's alone until it comes back; nothing else reads its text.
    QThreadPool::globalInstance()->start([text = std::move(text), job, self]() mutable {
        {
            std::lock_guard lock(job->mutex);
            job->result->setParseBudget(poolBudget);
            if (text) {
                job->result->setText(std::move(*text));
                job->changed = everything;
            } else {
                job->changed = job->result->reparse();
            }
            job->done = true;
        }
        job->finished.notify_all();
        // Posted to the application object, which does not depend on this document's life. self is
        // read only there, on the main thread, and the m_job check also skips a job that
        // waitForParse() has already finished.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [job, self] {
                if (self && self->m_job == job)
                    self->finish(job);
            },
            Qt::QueuedConnection);
    });
}

void DocumentHighlighting::finish(const std::shared_ptr<Job>& job)
{
    std::unique_ptr<Highlighter> parsed;
    QList<ByteRange> changed;
    {
        std::unique_lock lock(job->mutex);
        // Returns at once when called from the queued callback, as done is set by then; only
        // waitForParse() can really block here.
        job->finished.wait(lock, [&] { return job->done; });
        parsed = std::move(job->result);
        changed = std::move(job->changed);
    }
    // Cleared before adopt(), which may put a new job in m_job.
    m_job.reset();
    adopt(std::move(parsed), std::move(changed));
}

void DocumentHighlighting::waitForParse()
{
    // A loop, because adopt() may start another job for the edits that were waiting.
    while (const std::shared_ptr<Job> job = m_job)
        finish(job);
}

void DocumentHighlighting::adopt(std::unique_ptr<Highlighter> highlighter, QList<ByteRange> changed)
{
    if (!highlighter)
        return;
    // The pool's minute must not stay in force: later edits may parse on the main thread.
    highlighter->setParseBudget(HighlightLimits{}.parseBudget);
    if (!m_pending.empty() && highlighter->text().size() > backgroundThreshold) {
        // The text changed meanwhile: the tree goes back for the edits, and what it changed
        // stays to be restyled with theirs.
        highlighter->carryChanged(changed);
        for (const Edit& e : m_pending)
            highlighter->applyEdit(e.start, e.oldEnd, e.replacement);
        m_pending.clear();
        startJob(std::move(highlighter), std::nullopt);
        return;
    }
    // The edits made while it parsed, in order, through the old tree's edit.
    for (const Edit& e : m_pending)
        highlighter->edit(e.start, e.oldEnd, e.replacement);
    // The ranges each replayed edit returns are not collected, and earlier ones may have shifted,
    // so all of the text is restyled.
    if (!m_pending.empty())
        changed = everything;
    m_pending.clear();
    m_highlighter = std::move(highlighter);
    if (!m_highlighter->isCurrent())
        m_resume.start();
    else
        emit restyle(changed);
}

void DocumentHighlighting::resumeSlice()
{
    // endHold() can move the highlighter into a job while the timer is still due.
    if (!m_highlighter)
        return;
    m_highlighter->setParseBudget(resumeSliceBudget);
    const bool done = m_highlighter->resume();
    m_highlighter->setParseBudget(HighlightLimits{}.parseBudget);
    if (done)
        emit restyle(everything);
    else
        m_resume.start();
}

std::optional<std::uint32_t> DocumentHighlighting::edit(std::uint32_t start, std::uint32_t oldEnd,
                                                        QByteArrayView replacement)
{
    if (!m_highlights)
        return std::nullopt;
    // Tested before m_held, so edits during a job are queued even in a hold. Offsets count in the
    // text as the edits before them left it, hence the replay in order.
    if (m_job) {
        m_pending.push_back({start, oldEnd, replacement.toByteArray()});
        return std::nullopt;
    }
    if (!m_highlighter)
        return std::nullopt;
    if (m_held) {
        m_highlighter->applyEdit(start, oldEnd, replacement);
        m_heldEdits = true;
        return std::nullopt;
    }
    // Only a current tree goes to the pool from here; one still being parsed in slices takes the
    // edit on this thread.
    if (m_highlighter->text().size() > backgroundThreshold && m_highlighter->isCurrent()) {
        m_highlighter->applyEdit(start, oldEnd, replacement);
        startJob(std::move(m_highlighter), std::nullopt);
        return std::nullopt;
    }
    const QList<ByteRange> changed = m_highlighter->edit(start, oldEnd, replacement);
    if (!m_highlighter->isCurrent()) {
        m_resume.start();
        return std::nullopt;
    }
    // An edit at 50 with changes from 20 and 60 answers 20; with no changed ranges it answers 50.
    std::uint32_t first = start;
    for (const ByteRange& range : changed)
        first = std::min(first, range.start);
    return first;
}

void DocumentHighlighting::hold()
{
    m_held = true;
}

void DocumentHighlighting::endHold()
{
    // Both flags are cleared as they are read, so a hold without edits parses nothing. With a job
    // running, adopt() does the restyling instead.
    if (!std::exchange(m_held, false) || !std::exchange(m_heldEdits, false) || !m_highlighter || m_job)
        return;
    if (m_highlighter->text().size() > backgroundThreshold) {
        startJob(std::move(m_highlighter), std::nullopt);
        return;
    }
    const QList<ByteRange> changed = m_highlighter->reparse();
    if (!m_highlighter->isCurrent())
        m_resume.start();
    else
        emit restyle(changed);
}

bool DocumentHighlighting::ready() const { return m_highlighter && !m_job && m_highlighter->isCurrent(); }

QList<LineSpan> DocumentHighlighting::foldSpans() const
{
    return ready() ? m_highlighter->foldSpans() : QList<LineSpan>();
}

QList<HighlightRun> DocumentHighlighting::runs(std::uint32_t start, std::uint32_t end) const
{
    if (!ready())
        return {};
    return m_highlighter->runs(start, end);
}

} // namespace wexly
