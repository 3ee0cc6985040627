// SPDX-License-Identifier: GPL-3.0-or-later
// tools/call round trips of the official MCP client over loopback, in one run: our server's
// list_boards beside the SDK's own Node server (stateless, JSON responses, one trivial tool)
// and a plain Node HTTP server answering fixed JSON (the client's floor); p50 and p99 in
// milliseconds, for one client and for 8 clients at once, after the same warm-up calls on
// every server. Ours should be within 0.5× of the
// SDK server and 1.2× of the floor at p50.
#include "domain/board/Board.h"
#include "domain/json/JSONValue.h"
#include "domain/project/Project.h"
#include "services/mcp/MCPServer.h"
#include "services/mcp/MCPService.h"
#include "support/BuildPaths.h"

#include "../tests/domain/board/BoardTestSupport.h"
#include "../tests/services/tools/FakeToolHost.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTimer>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace mcp_server_bench {

using namespace wexly;

namespace {

const QString nodeModules = build::benchData("/../../third_party/mcp-peers/node_modules");
const QString peers = build::benchData("/../mcp/peers/");
constexpr int calls = 400;

// Serves this thread's events until the process ends, sleeping in the event loop between
// them so the peer has the processor.
bool waitForExit(QProcess& node, int ms)
{
    if (node.state() == QProcess::NotRunning)
        return true;
    QEventLoop loop;
    QObject::connect(&node, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return node.state() == QProcess::NotRunning;
}

// Runs the timing client against a URL while this thread serves; its percentiles.
std::optional<std::pair<double, double>> roundTrips(const QString& url, const QString& token, int clients)
{
    QProcess node;
    node.start(QStringLiteral("node"), {peers + QStringLiteral("round_trips.mjs"), nodeModules, url, token,
                                        QStringLiteral("list_boards"), QString::number(calls), QString::number(clients)});
    if (!node.waitForStarted(10000) || !waitForExit(node, 120000)) {
        node.kill();
        node.waitForFinished();
        return std::nullopt;
    }
    const auto report = JSONValue::parse(QByteArrayView(node.readAllStandardOutput()));
    if (!report || !report->find(u"p50"))
        return std::nullopt;
    return std::pair{report->find(u"p50")->number(), report->find(u"p99")->number()};
}

// A Node server of the peers folder, started; its URL.
std::optional<QString> nodeServer(QProcess& node, const char* script)
{
    node.start(QStringLiteral("node"), {peers + QString::fromUtf8(script), nodeModules});
    if (!node.waitForStarted(10000) || !node.waitForReadyRead(10000))
        return std::nullopt;
    const int port = node.readLine().trimmed().toInt();
    if (port <= 0)
        return std::nullopt;
    return QStringLiteral("http://127.0.0.1:%1/mcp").arg(port);
}

void report(benchmark::State& state, const std::optional<std::pair<double, double>>& times)
{
    if (!times) {
        state.SkipWithError("the peer did not run (run scripts/setup)");
        return;
    }
    state.counters["p50_ms"] = times->first;
    state.counters["p99_ms"] = times->second;
}

void BM_OurServer(benchmark::State& state)
{
    test::FakeToolHost host;
    host.value = test::makeBoard();
    MCPService service([&]() -> BoardToolHost* { return &host; }, [] { return PermissionPolicy{}; },
                       [&] { return QList<MCPService::BoardEntry>{{host.value.id, host.value.name}}; },
                       [](const QUuid&) { return false; });
    MCPServer server(service, [] { return Project{QStringLiteral("/tmp")}; });
    server.start(std::nullopt);
    std::optional<std::pair<double, double>> times;
    for (auto _ : state)
        times = roundTrips(*server.url(), server.serverToken(), int(state.range(0)));
    report(state, times);
}
BENCHMARK(BM_OurServer)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SDKServer(benchmark::State& state)
{
    QProcess node;
    const auto url = nodeServer(node, "sdk_server.mjs");
    std::optional<std::pair<double, double>> times;
    for (auto _ : state)
        times = url ? roundTrips(*url, QStringLiteral("t"), int(state.range(0))) : std::nullopt;
    node.kill();
    node.waitForFinished();
    report(state, times);
}
BENCHMARK(BM_SDKServer)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FixedJSONFloor(benchmark::State& state)
{
    QProcess node;
    const auto url = nodeServer(node, "floor_server.mjs");
    std::optional<std::pair<double, double>> times;
    for (auto _ : state)
        times = url ? roundTrips(*url, QStringLiteral("t"), int(state.range(0))) : std::nullopt;
    node.kill();
    node.waitForFinished();
    report(state, times);
}
BENCHMARK(BM_FixedJSONFloor)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mcp_server_bench
