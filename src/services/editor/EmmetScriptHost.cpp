// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/editor/EmmetScriptHost.h"

#include <QtCore/QFile>
#include <QtQml/QJSEngine>
#include <QtQml/QJSValue>

#include <chrono>
#include <cmath>

namespace wexly {

namespace {

// The library's CommonJS build writes into these.
const char* const prelude = "var exports = {}; var module = { exports: exports };";

// Without a cache the library turns its whole stylesheet snippet table into rules on every
// call, which is most of a stylesheet expansion's time; each syntax keeps its own.
const char* const wrapper =
    "var __emmet = exports;\n"
    "var __caches = {};\n"
    "function __field(index, placeholder) { return '\\u0000' + index + ':' + (placeholder || '') + '\\u0001'; }\n"
    "function __expand(abbr, type, syntax, indent) {\n"
    "    try {\n"
    "        var key = type + '\\n' + syntax;\n"
    "        var cache = __caches[key] || (__caches[key] = {});\n"
    "        return __emmet.default(abbr, { type: type, syntax: syntax, cache: cache, options: { 'output.field': __field, "
    "'output.indent': indent, 'output.newline': '\\n' } });\n"
    "    } catch (e) { return null; }\n"
    "}\n"
    "function __prepare() {\n"
    "    ['css', 'scss', 'less'].forEach(function (syntax) { __expand('m', 'stylesheet', syntax, '\\t'); });\n"
    "}\n"
    "function __extract(line, pos, type) {\n"
    "    try {\n"
    "        var r = __emmet.extract(line, pos, { type: type, lookAhead: false });\n"
    "        return r ? { abbreviation: r.abbreviation, start: r.start, end: r.end } : null;\n"
    "    } catch (e) { return null; }\n"
    "}";

} // namespace

// Runs Emmet calls as jobs on one worker thread, which alone creates, uses and destroys the script
// engine. A caller posts a job and blocks in await until the worker finishes it or time runs out.
// The queue, the job flags and the pointer to the engine are shared under one mutex; m_wake rouses
// the worker and m_done the waiting callers. The interpreter setting is made before the worker
// starts, and so before the host's engine exists.
void EmmetScriptHost::useInterpreter()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!qEnvironmentVariableIsSet("QV4_FORCE_INTERPRETER"))
            qputenv("QV4_FORCE_INTERPRETER", "1");
    });
}

// Lives on the worker's stack in run; other threads reach it through m_engine, with the mutex
// held.
struct EmmetScriptHost::Engine {
    std::unique_ptr<QJSEngine> js;
    // Inside a script call: the only time the engine may be interrupted.
    bool inCall = false;
};

// Shared by caller and worker, so a worker still busy with an abandoned job writes into live
// memory. The flags need the mutex. The results do not: the worker writes them before it sets
// finished, and the caller reads them only after await has seen that flag.
struct EmmetScriptHost::Job {
    std::function<void(Engine&, Job&)> work;
    std::chrono::steady_clock::time_point started;
    bool begun = false;
    bool finished = false;
    bool abandoned = false;
    std::optional<QString> text;
    std::optional<EmmetEngine::Extraction> extraction;
};

EmmetScriptHost::EmmetScriptHost(QString libraryPath, int budget)
    : m_libraryPath(std::move(libraryPath)), m_budget(budget)
{
    useInterpreter();
    m_thread = std::thread([this] { run(); });
}

// Drops waiting jobs and interrupts a running call, so that join need not wait for a long
// expansion. A job about to enter its call sees m_stopping in call and returns.
EmmetScriptHost::~EmmetScriptHost()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
        if (m_engine && m_engine->js && m_engine->inCall)
            m_engine->js->setInterrupted(true);
    }
    m_wake.notify_all();
    m_thread.join();
}

std::shared_ptr<EmmetScriptHost> EmmetScriptHost::install()
{
    auto host = std::make_shared<EmmetScriptHost>();
    EmmetEngine::shared().setScript(host);
    return host;
}

void EmmetScriptHost::run()
{
    Engine engine;
    // Makes sure an engine exists, at no cost when one does. On failure the job is finished
    // without having begun, which await reports as no answer.
    auto load = [&]() -> bool {
        if (engine.js)
            return true;
        {
            std::lock_guard lock(m_mutex);
            ++m_lookups;
        }
        QFile file(m_libraryPath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QString library = QString::fromUtf8(file.readAll());
        if (library.isEmpty())
            return false;
        auto js = std::make_unique<QJSEngine>();
        // Results are ignored: a library that fails leaves wrapper functions answering nothing.
        js->evaluate(QString::fromLatin1(prelude));
        js->evaluate(library, QStringLiteral("emmet.js"));
        js->evaluate(QString::fromLatin1(wrapper));
        {
            std::lock_guard lock(m_mutex);
            // The engine is published only after its scripts have been evaluated, and under the
            // mutex, so another thread finds either none or a complete one.
            engine.js = std::move(js);
            m_engine = &engine;
            if (m_stopping)
                return true;
            engine.inCall = true;
        }
        // The stylesheet caches are filled here, before any call's budget starts; only closing
        // the host interrupts this.
        engine.js->globalObject().property(QStringLiteral("__prepare")).call();
        std::lock_guard lock(m_mutex);
        engine.inCall = false;
        return true;
    };
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                break;
            job = m_queue.front();
            m_queue.pop_front();
            // Set in the same locked step that takes the job off the queue, so await can tell
            // whether the engine is busy with its own job or with another.
            m_running = job;
        }
        if (load()) {
            {
                std::lock_guard lock(m_mutex);
                job->begun = true;
                // The budget counts from here, after any loading. The notification below moves the
                // caller from the long wait to the budget deadline.
                job->started = std::chrono::steady_clock::now();
            }
            m_done.notify_all();
            // Runs without the mutex; otherwise await could not take it to interrupt the call.
            job->work(engine, *job);
        }
        // Declared outside the locked block so that the engine, once unreachable through m_engine,
        // is destroyed after the mutex is released and callers are not held up.
        std::unique_ptr<QJSEngine> interrupted;
        {
            std::lock_guard lock(m_mutex);
            // An engine interrupted inside a call is not used again: its next call gets a fresh
            // one, so nothing the interrupted run left half done can be met.
            if (engine.js && engine.js->isInterrupted()) {
                m_engine = nullptr;
                interrupted = std::move(engine.js);
            }
            job->finished = true;
            m_running.reset();
        }
        m_done.notify_all();
        if (interrupted) {
            interrupted.reset();
            // The replacement is loaded at once instead of on the next job. Recovery ends even if
            // loading fails; the next job then tries again.
            if (!stopping())
                load();
            std::lock_guard lock(m_mutex);
            m_recovering = false;
        }
    }
    std::lock_guard lock(m_mutex);
    m_engine = nullptr;
    // The engine is destroyed on the thread that created it, after the shared pointer to it has
    // been cleared.
    engine.js.reset();
}

bool EmmetScriptHost::stopping() const
{
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

// Gives undefined when the function is missing or the job may no longer run; expand and extract
// take that as no answer.
QJSValue EmmetScriptHost::call(Engine& engine, Job& job, const QString& function, const QList<QJSValue>& arguments)
{
    QJSValue callable = engine.js->globalObject().property(function);
    if (!callable.isCallable())
        return {};
    {
        std::lock_guard lock(m_mutex);
        // Out of time before it began: it does not begin.
        if (job.abandoned || m_stopping)
            return {};
        // Set under the same lock as the check above, which leaves no gap: a caller giving up is
        // either noticed here or finds inCall set and interrupts.
        engine.inCall = true;
    }
    QJSValue value = callable.call(arguments);
    std::lock_guard lock(m_mutex);
    engine.inCall = false;
    return value;
}

std::shared_ptr<EmmetScriptHost::Job> EmmetScriptHost::post(std::function<void(Engine&, Job&)> work)
{
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(job);
    }
    m_wake.notify_all();
    return job;
}

// True means the job ran with a loaded engine, not that it produced a result. With a budget of 100
// ms, a job posted at 0 that begins at 300 after loading has until 400.
bool EmmetScriptHost::await(const std::shared_ptr<Job>& job)
{
    using namespace std::chrono;
    // Loading the library (once) and an earlier interrupted call ending are not the call's
    // time; they are bounded on their own.
    const auto posted = steady_clock::now();
    const auto waitToBegin = milliseconds(5000);
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Tested before the clock, so a finished answer is accepted even if this thread woke late.
        if (job->finished)
            return job->begun;
        const auto now = steady_clock::now();
        if (job->begun) {
            const auto deadline = job->started + milliseconds(m_budget);
            if (now >= deadline) {
                job->abandoned = true;
                ++m_interruptions;
                // Interrupts only when this very job is inside a script call; between beginning
                // and calling, the abandoned flag is enough.
                if (m_running == job && m_engine && m_engine->js && m_engine->inCall) {
                    m_engine->js->setInterrupted(true);
                    m_recovering = true;
                    // Wakes the callers of queued jobs, which then see m_recovering and give up
                    // instead of sleeping out their five seconds.
                    m_done.notify_all();
                }
                return false;
            }
            m_done.wait_until(lock, deadline);
        } else {
            // Tearing down a runaway call's engine and loading a fresh one can take longer
            // than a keystroke may wait: until it is back, calls answer nothing at once.
            if (m_recovering || now - posted >= waitToBegin) {
                job->abandoned = true;
                // Has no effect if the worker has already taken the job; the abandoned flag then
                // stops it in call.
                std::erase(m_queue, job);
                return false;
            }
            m_done.wait_until(lock, posted + waitToBegin);
        }
    }
}

void EmmetScriptHost::prepare()
{
    // An empty job is enough, since the worker loads the library before running any job.
    post([](Engine&, Job&) {});
}

std::optional<QString> EmmetScriptHost::expand(const QString& abbreviation, const QString& type,
                                               const QString& syntax, const QString& indent)
{
    // Captures copies of the arguments, because the caller may have given up and returned before
    // the job runs. The host itself outlives the job, as its destructor joins the worker.
    auto job = post([=, this](Engine& engine, Job& out) {
        const QJSValue value = call(engine, out, QStringLiteral("__expand"),
                                    {QJSValue(abbreviation), QJSValue(type), QJSValue(syntax), QJSValue(indent)});
        // The wrapper turns an exception in the library into null, and call gives undefined when
        // it does not run.
        if (value.isError() || value.isNull() || value.isUndefined())
            return;
        out.text = value.toString();
    });
    if (!await(job))
        return std::nullopt;
    return job->text;
}

std::optional<EmmetEngine::Extraction> EmmetScriptHost::extract(const QString& line, qsizetype position,
                                                                const QString& type)
{
    // A position equal to the length is allowed: it is the end of the line.
    if (position < 0 || position > line.size())
        return std::nullopt;
    auto job = post([=, this](Engine& engine, Job& out) {
        const QJSValue value = call(engine, out, QStringLiteral("__extract"), {QJSValue(line), QJSValue(int(position)), QJSValue(type)});
        if (value.isError() || !value.isObject())
            return;
        const double start = value.property(QStringLiteral("start")).toNumber();
        const double end = value.property(QStringLiteral("end")).toNumber();
        // A missing property becomes NaN and is refused here, as is a range that is reversed or
        // leaves the line, so callers can use the result on the line directly.
        if (!std::isfinite(start) || !std::isfinite(end) || start < 0 || end < start || end > double(line.size()))
            return;
        // The script gives start and end, the range takes start and length: 4 and 9 become 4 and
        // 5.
        out.extraction = EmmetEngine::Extraction{
            value.property(QStringLiteral("abbreviation")).toString(),
            EmmetEngine::Range{qsizetype(start), qsizetype(end) - qsizetype(start)}};
    });
    if (!await(job))
        return std::nullopt;
    return job->extraction;
}

// Locked because the worker changes this count while other threads may read it.
int EmmetScriptHost::lookups() const
{
    std::lock_guard lock(m_mutex);
    return m_lookups;
}

int EmmetScriptHost::interruptions() const
{
    std::lock_guard lock(m_mutex);
    return m_interruptions;
}

} // namespace wexly
