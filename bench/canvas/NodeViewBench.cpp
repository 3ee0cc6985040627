// SPDX-License-Identifier: GPL-3.0-or-later
// The node views: about 90 notes of Japanese text drawn by their views at scale 1 beside
// plain drawText of the same strings into the same rectangles ("ratio", goal at most 2×);
// and a keystroke in a note being edited on boards of 100 and 10 000 notes, each with the
// frame it causes ("vs100", goal at most 2×; "bodies" counts the node bodies drawn per
// keystroke, which should be the edited note alone).
#include "app/harness/PerfProbe.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/DebugCounters.h"
#include "ui/canvas/NodesLayer.h"
#include "ui/design/Theme.h"
#include "ui/nodes/BoardTextEditor.h"
#include "ui/nodes/InPlaceEditorHost.h"
#include "ui/nodes/NodeView.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <map>
#include <memory>
#include <vector>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace node_view_bench {

using namespace wexly;

namespace {

const QString sample = QStringLiteral("議事録：来週の打ち合わせでは新しい画面の案を三つ比べ、担当と期限を決める。");

void BM_NodeViewJapaneseNotesVersusDrawText(benchmark::State& state)
{
    std::vector<std::unique_ptr<NodeState>> notes;
    QList<QRectF> boxes;
    for (int i = 0; i < 90; ++i) {
        BoardNode node;
        node.id = QUuid::createUuid();
        node.kind = NodeKind::note;
        node.frame = Rect(10 + (i % 10) * 190, 10 + (i / 10) * 110, 180, 100);
        node.props.insert(QStringLiteral("text"), sample.left(12 + i % 24));
        notes.push_back(std::make_unique<NodeState>(node));
        boxes.append(QRectF(node.frame.origin.x + 14, node.frame.origin.y + 14, 152, 72));
    }
    QImage image(1920, 1000, QImage::Format_ARGB32_Premultiplied);
    RenderContext context;
    context.visible = Rect(0, 0, 1920, 1000);
    const QFont font = Theme::font(15);
    qint64 viewsNs = 0, textNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        image.fill(Qt::white);
        timer.start();
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            for (const auto& note : std::as_const(notes))
                NodeView::paint(painter, *note, context);
        }
        viewsNs += timer.nsecsElapsed();
        image.fill(Qt::white);
        timer.start();
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setFont(font);
            painter.setPen(Qt::black);
            for (size_t i = 0; i < notes.size(); ++i)
                painter.drawText(boxes[qsizetype(i)], Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, notes[i]->node().text());
        }
        textNs += timer.nsecsElapsed();
    }
    const double n = double(state.iterations());
    state.counters["views_ms"] = double(viewsNs) / n / 1e6;
    state.counters["text_ms"] = double(textNs) / n / 1e6;
    state.counters["ratio"] = textNs > 0 ? double(viewsNs) / double(textNs) : 0;
}
BENCHMARK(BM_NodeViewJapaneseNotesVersusDrawText)->Unit(benchmark::kMillisecond);

// A board of the probe's notes on a shown canvas, the first note open in its editor.
class EditedBoard {
public:
    explicit EditedBoard(qint64 count)
    {
        Preferences::setStandard(&m_preferences);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        Project project;
        project.rootURL = QDir(m_folder.path()).canonicalPath();
        m_model = std::make_unique<ProjectModel>(project, *m_settings);
        BoardModel& b = board();
        (void)b.apply(PerfProbe::seedCommands(count, b.humanAuthor()), b.humanAuthor(), QStringLiteral("計測用"));
        m_view = std::make_unique<BoardCanvasView>(*m_model);
        m_view->resize(1280, 800);
        b.setCanvasSize(Size{1280, 800});
        b.setViewport(CanvasViewport(Size{0, 0}, 1));
        m_view->show();
        settle();
        m_edited = b.orderedIDs().value(0);
        b.interaction()->beginEditing(m_edited);
        settle();
        m_image = QImage(1280, 800, QImage::Format_ARGB32_Premultiplied);
        paint();
    }
    ~EditedBoard()
    {
        m_view.reset();
        m_model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
    BoardModel& board() const { return *m_model->boards().boardModel(); }
    BoardTextEditor* editor() const
    {
        auto* live = dynamic_cast<NodesLayer*>(m_view->layer(BoardCanvasView::Slot::liveNodes));
        return live && live->editors() ? live->editors()->editor() : nullptr;
    }
    void paint()
    {
        m_image.fill(Qt::white);
        m_view->render(&m_image);
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private:
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
    QUuid m_edited;
    QImage m_image;
};

void BM_NodeViewKeystrokeInANote(benchmark::State& state)
{
    EditedBoard board(state.range(0));
    BoardTextEditor* editor = board.editor();
    if (!editor) {
        state.SkipWithError("no editor opened");
        return;
    }
    DebugCounters::setCountingForTesting(true);
    DebugCounters::setNodeBodies(0);
    QElapsedTimer timer;
    timer.start();
    int typed = 0;
    for (auto _ : state) {
        // A letter typed, then taken back, so the text stays short.
        if (++typed % 2)
            editor->insertPlainText(QStringLiteral("あ"));
        else
            editor->textCursor().deletePreviousChar();
        board.paint();
    }
    const double ns = double(timer.nsecsElapsed()) / double(std::max<qint64>(1, qint64(state.iterations())));
    state.counters["bodies"] = double(DebugCounters::nodeBodies()) / double(std::max<qint64>(1, qint64(state.iterations())));
    DebugCounters::setCountingForTesting(false);
    static std::map<int, double> anchors;
    if (state.range(0) == 100)
        anchors[0] = ns;
    if (anchors.count(0) && anchors[0] > 0)
        state.counters["vs100"] = ns / anchors[0];
}
BENCHMARK(BM_NodeViewKeystrokeInANote)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace node_view_bench
