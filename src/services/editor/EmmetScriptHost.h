// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Emmet library in a script engine of its own thread. Its expansion time grows with the
// square of a repeat count (li*10000 takes seconds), so each call waits at most `budgetMs`
// for its answer; past that the running call is interrupted and answers nothing. The engine
// is interrupted only inside a call, and never used again afterwards: an interrupted run may
// leave its state half done, so a fresh engine replaces it, and calls made meanwhile answer
// nothing. The library is read from the application's resources on first use; while it
// cannot be read, every call looks again.
#include "domain/completion/EmmetEngine.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QJSValue;

namespace wexly {

class EmmetScriptHost final : public EmmetEngine::Script {
public:
    static constexpr int budgetMs = 100;
    static inline const QString resourcePath = QStringLiteral(":/emmet/emmet.js");

    // `libraryPath` other than the resource is for tests.
    explicit EmmetScriptHost(QString libraryPath = resourcePath, int budget = budgetMs);
    ~EmmetScriptHost() override;

    // Makes a host the shared engine's script; the library loads once an editor asks for it.
    static std::shared_ptr<EmmetScriptHost> install();

    std::optional<QString> expand(const QString& abbreviation, const QString& type, const QString& syntax,
                                  const QString& indent) override;
    std::optional<EmmetEngine::Extraction> extract(const QString& line, qsizetype position,
                                                   const QString& type) override;
    // Loads the library now on the engine's thread, without waiting.
    void prepare() override;
    // Interrupting a call inside code the script engine compiled to machine code can crash it,
    // so the process runs scripts in the interpreter, which is about as fast for this library.
    // Changes the environment: best called before other threads start; every host calls it.
    static void useInterpreter();

    // Tests: how often the library was looked for, and how many calls ran out of time.
    int lookups() const;
    int interruptions() const;

private:
    struct Job;
    struct Engine;
    std::shared_ptr<Job> post(std::function<void(Engine&, Job&)> work);
    bool await(const std::shared_ptr<Job>& job);
    void run();
    bool stopping() const;
    // Calls a wrapper function, interruptible only while the call runs.
    QJSValue call(Engine& engine, Job& job, const QString& function, const QList<QJSValue>& arguments);

    QString m_libraryPath;
    int m_budget;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::shared_ptr<Job> m_running;
    bool m_stopping = false;
    // From an interrupt until a fresh engine is loaded.
    bool m_recovering = false;
    int m_lookups = 0;
    int m_interruptions = 0;
    Engine* m_engine = nullptr;
    std::thread m_thread;
};

} // namespace wexly
