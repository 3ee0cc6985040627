// SPDX-License-Identifier: GPL-3.0-or-later
// The AI panel's transcript. A 20 KB reply (10,240 UTF-16 characters) streamed in 10-character
// pieces into the last of 5 or 500 messages through the real runner, the sessions model and
// the shown transcript, beside QTextDocument::setMarkdown of the same text at every piece
// (within 1×, and 500 messages within 1.2× of 5). A 500-message session from its sessions
// file to the first drawn frame of the panel, beside reading that file (within 2×).
#include "domain/project/LocalRecords.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/sessions/SessionsModel.h"
#include "models/terminals/TerminalsModel.h"
#include "models/settings/AppSettings.h"
#include "services/ai/MockProvider.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "ui/sessions/ChatView.h"
#include "ui/sessions/SessionsPanelView.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextDocument>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace transcript_bench {

using namespace wexly;

namespace {

QString reply()
{
    const QString paragraph = QStringLiteral(
        "## 見出し\n認証の流れは **三つ** の段階に分かれます。`login()` が *入口* で、[設計](https://example.com) に"
        "まとめました。\n- 一つ目の段階\n- 二つ目の段階\n1. 手順\n2. 次の手順\n```\ncode line\n```\n\n");
    QString text;
    while (text.size() < 20 * 1024 / 2)
        text += paragraph;
    return text.left(20 * 1024 / 2);
}

constexpr qsizetype piece = 10;

// A session of `count` messages, requests and replies in turn.
Session session(int count)
{
    Session s(Session::Kind::agent, QStringLiteral("長い話"), std::nullopt);
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            s.messages.append(ChatMessage(ChatMessage::Role::user, QStringLiteral("依頼 %1：認証の流れを図にして").arg(i), {},
                                          std::nullopt, std::nullopt, false));
            continue;
        }
        ChatMessage m(ChatMessage::Role::assistant, QString(), {}, std::nullopt, std::nullopt, false);
        m.model = QStringLiteral("claude-sonnet-5");
        m.parts.append(MessagePart::make(GrowingText(QStringLiteral("置きました。**三つ** の段階を `frame` にまとめ、次の段で整えます。"))));
        m.parts.append(MessagePart::make(ActionRow::make(ActionRow::Kind::read, QStringLiteral("src/auth.ts を読んだ"))));
        m.parts.append(MessagePart::make(ActionRow::make(ActionRow::Kind::put, QStringLiteral("付箋 3 を置く"))));
        s.messages.append(m);
    }
    return s;
}

// A project model on a fresh folder, with preferences of its own.
struct Bed {
    QTemporaryDir folder;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;

    Bed()
    {
        Preferences::setStandard(&preferences);
        ProjectLocalStore::useFreshRootOverride();
        settings = std::make_unique<AppSettings>(preferences);
        Project project;
        project.rootURL = QDir(folder.path()).canonicalPath();
        model = std::make_unique<ProjectModel>(project, *settings);
        // The project model looks for installed agents through login shells in the
        // background; pinned to one core they would run inside the timed loops.
        QElapsedTimer probing;
        probing.start();
        while (model->terminals().installedAgents().isEmpty() && probing.elapsed() < 30'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Loaded, so that the shown board's model is the runner's host.
        model->boards().load();
        while (model->boards().loadState() == ProjectBoards::LoadState::loading) {
            model->store().waitForPosted();
            QCoreApplication::processEvents();
        }
    }
    ~Bed()
    {
        model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
    void restore(const Session& s)
    {
        model->sessions().removeAll();
        SessionsFile file;
        file.sessions.append({s, {}});
        file.currentSessionID = s.id;
        model->sessions().restore(file);
    }
};

// The reply as a provider streams it: one event per piece, then the finished turn.
QList<ModelEvent> streamed(const QString& text)
{
    QList<ModelEvent> events;
    for (qsizetype at = 0; at < text.size(); at += piece)
        events.append(ModelEvent::textDelta(text.mid(at, piece)));
    events.append(ModelEvent::turnCompleted({ContentBlock::text(text)}, QStringLiteral("end_turn")));
    return events;
}

// Until the views built after a frame (a viewport away from the shown ones) are there.
void settled()
{
    QElapsedTimer waiting;
    waiting.start();
    while (waiting.elapsed() < 150)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void BM_TranscriptStreamed(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString text = reply();
    Bed bed;
    const Session s = session(count - 1);
    bed.restore(s);
    SessionsPanelView panel(*bed.model);
    panel.resize(360, 800);
    panel.show();
    QCoreApplication::processEvents();
    SessionsModel& sessions = bed.model->sessions();
    const Project project = bed.model->project();
    const ProjectManifest manifest;
    for (auto _ : state) {
        state.PauseTiming();
        bed.restore(s);
        sessions.setProviderOverride(std::make_shared<MockProvider>(QList<QList<ModelEvent>>{streamed(text)}));
        QCoreApplication::processEvents();
        // The reader follows the session at its end, as while a reply streams; a restored
        // transcript opens at its top, and its first jump to the end is no piece of a reply.
        if (ChatView* chat = panel.chatView())
            chat->jumpToEnd(false);
        settled();
        state.ResumeTiming();
        sessions.send(QStringLiteral("続けて"), {}, *bed.settings, bed.model->boards().boardModel(), project, manifest, QString(),
                      s.id, {});
        while (sessions.isRunning(s.id))
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(panel.chatView());
    }
    state.counters["messages"] = panel.chatView() ? double(panel.chatView()->messageCount()) : 0;
}
BENCHMARK(BM_TranscriptStreamed)->Arg(5)->Arg(500)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_TranscriptStreamedSetMarkdown(benchmark::State& state)
{
    const QString text = reply();
    QTextDocument document;
    document.setTextWidth(360);
    for (auto _ : state) {
        for (qsizetype end = piece; end <= text.size(); end += piece)
            document.setMarkdown(text.left(end), QTextDocument::MarkdownNoHTML);
        benchmark::DoNotOptimize(document.characterCount());
    }
}
BENCHMARK(BM_TranscriptStreamedSetMarkdown)->Iterations(3)->Unit(benchmark::kMillisecond);

// The sessions file of one 500-message session.
QByteArray sessionsFile()
{
    SessionsFile file;
    const Session s = session(500);
    file.sessions.append({s, {}});
    file.currentSessionID = s.id;
    return *sessionsFileText(file);
}

// Notes when its widget is first painted.
class FirstPaint final : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Beside the reading of the file alone, timed in the same run: "read_ms", "frame_ms" and
// their "ratio" (goal ≤ 2).
void BM_TranscriptFirstFrame(benchmark::State& state)
{
    const QByteArray bytes = sessionsFile();
    Bed bed;
    constexpr int reads = 5;
    qint64 readTotal = 0, frameTotal = 0;
    int runs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        bed.model->sessions().removeAll();
        QCoreApplication::processEvents();
        clock.start();
        for (int i = 0; i < reads; ++i) {
            const Expected<SessionsFile, DecodingError> alone = readSessionsFile(QByteArrayView(bytes));
            benchmark::DoNotOptimize(alone->sessions.size());
        }
        readTotal += clock.nsecsElapsed();
        clock.start();
        state.ResumeTiming();
        std::unique_ptr<SessionsPanelView> panel;
        FirstPaint paint;
        {
            const Expected<SessionsFile, DecodingError> file = readSessionsFile(QByteArrayView(bytes));
            bed.model->sessions().restore(*file);
            panel = std::make_unique<SessionsPanelView>(*bed.model);
            panel->installEventFilter(&paint);
            panel->resize(360, 700);
            panel->show();
            // The window's first frame: its exposure paints the panel into the window's store.
            while (!paint.painted)
                QCoreApplication::processEvents();
            benchmark::DoNotOptimize(panel->chatView());
        }
        frameTotal += clock.nsecsElapsed();
        ++runs;
        // Taking the panel down is no part of its first frame.
        state.PauseTiming();
        panel->removeEventFilter(&paint);
        panel.reset();
        state.ResumeTiming();
    }
    const double read = double(readTotal) / reads / runs / 1e6;
    const double frame = double(frameTotal) / runs / 1e6;
    state.counters["read_ms"] = read;
    state.counters["frame_ms"] = frame;
    state.counters["ratio"] = read > 0 ? frame / read : 0;
}
BENCHMARK(BM_TranscriptFirstFrame)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_TranscriptSessionsFileRead(benchmark::State& state)
{
    const QByteArray bytes = sessionsFile();
    for (auto _ : state) {
        const Expected<SessionsFile, DecodingError> file = readSessionsFile(QByteArrayView(bytes));
        benchmark::DoNotOptimize(file->sessions.size());
    }
}
BENCHMARK(BM_TranscriptSessionsFileRead)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace transcript_bench
