// SPDX-License-Identifier: GPL-3.0-or-later
// The node views: about 90 notes of Japanese text drawn by their views at scale 1 beside
// plain drawText of the same strings into the same rectangles ("ratio", goal at most 2×);
// and a keystroke in a note being edited on boards of 100 and 10 000 notes, each with the
// frame it causes ("vs100", goal at most 2×; "bodies" counts the node bodies drawn per
// keystroke, which should be the edited note alone); a keystroke in a cell of a 30 × 10 table
// beside one of a 3 × 3 table ("vs3", goal at most 2×) and beside a keystroke in a plain
// QTextEdit ("textedit_us"), with the cell texts laid out while the table is hovered
// ("hover_layouts", which should be 0).
#include "app/harness/PerfProbe.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/DebugCounters.h"
#include "ui/design/Theme.h"
#include "ui/nodes/BoardTextEditor.h"
#include "ui/nodes/InPlaceEditorHost.h"
#include "ui/nodes/NodeView.h"
#include "ui/nodes/NodesLayer.h"
#include "ui/nodes/RichCellEditor.h"
#include "ui/nodes/TableCellsLayer.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtWidgets/QTextEdit>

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
    // The probe's notes, or with `tableRows` a table of that many rows (10 columns from 30
    // rows, else 3) whose first cell is open.
    explicit EditedBoard(qint64 count, qint64 tableRows = 0)
    {
        Preferences::setStandard(&m_preferences);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        Project project;
        project.rootURL = QDir(m_folder.path()).canonicalPath();
        m_model = std::make_unique<ProjectModel>(project, *m_settings);
        BoardModel& b = board();
        (void)b.apply(PerfProbe::seedCommands(count, b.humanAuthor()), b.humanAuthor(), QStringLiteral("計測用"));
        m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
        m_view->resize(1280, 800);
        b.setCanvasSize(Size{1280, 800});
        b.setViewport(CanvasViewport(Size{0, 0}, 1));
        m_view->show();
        settle();
        m_edited = b.orderedIDs().value(0);
        if (tableRows > 0) {
            const qint64 columns = tableRows >= 30 ? 10 : 3;
            JSONArray rows;
            for (qint64 r = 0; r < tableRows; ++r) {
                JSONArray line;
                for (qint64 c = 0; c < columns; ++c)
                    line.append(QStringLiteral("売上 %1-%2").arg(r).arg(c));
                rows.append(JSONValue(line));
            }
            const std::optional<QUuid> table =
                addNode(b, NodeKind::table, JSONObject{{QStringLiteral("cells"), rows}},
                        Rect(100, 100, double(columns) * 110, double(tableRows) * 36), false);
            m_edited = table.value_or(QUuid());
            b.interaction()->beginEditing(m_edited, TableMetrics::Cell{1, 1});
        } else {
            b.interaction()->beginEditing(m_edited);
        }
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
    RichCellEditor* cellEditor() const
    {
        auto* live = dynamic_cast<NodesLayer*>(m_view->layer(BoardCanvasView::Slot::liveNodes));
        return live && live->editors() ? live->editors()->cellEditor() : nullptr;
    }
    NodeState* edited() const { return board().state(m_edited); }
    void paint()
    {
        m_image.fill(Qt::white);
        m_view->render(&m_image);
    }
    // What the window repaints after a keystroke: the canvas and the editor under its rectangle.
    void paintAround(const QWidget& editor)
    {
        const QRect dirty = editor.geometry();
        m_view->render(&m_image, dirty.topLeft(), QRegion(dirty));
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

void BM_NodeViewKeystrokeInACell(benchmark::State& state)
{
    EditedBoard board(100, state.range(0));
    RichCellEditor* editor = board.cellEditor();
    if (!editor) {
        state.SkipWithError("no cell editor opened");
        return;
    }
    QTextEdit plain;
    plain.resize(200, 60);
    plain.show();
    QImage picture(200, 60, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    qint64 cellNs = 0, plainNs = 0, typeNs = 0;
    const qint64 typingBefore = TableCellsLayer::shared().layouts();
    int typed = 0;
    for (auto _ : state) {
        const bool add = ++typed % 2;
        timer.start();
        // A letter typed, then taken back, so the text stays short.
        if (add)
            editor->insertPlainText(QStringLiteral("あ"));
        else
            editor->textCursor().deletePreviousChar();
        typeNs += timer.nsecsElapsed();
        board.paintAround(*editor);
        cellNs += timer.nsecsElapsed();
        timer.start();
        if (add)
            plain.insertPlainText(QStringLiteral("あ"));
        else
            plain.textCursor().deletePreviousChar();
        plain.render(&picture);
        plainNs += timer.nsecsElapsed();
    }
    const double n = double(std::max<qint64>(1, qint64(state.iterations())));
    state.counters["typing_layouts"] = double(TableCellsLayer::shared().layouts() - typingBefore) / n;
    // Hovering the table and leaving it: no cell text is laid out again.
    const qint64 before = TableCellsLayer::shared().layouts();
    for (int i = 0; i < 10; ++i) {
        board.edited()->setIsHovered(i % 2 == 0);
        board.paint();
    }
    state.counters["hover_layouts"] = double(TableCellsLayer::shared().layouts() - before);
    state.counters["cell_us"] = double(cellNs) / n / 1e3;
    state.counters["textedit_us"] = double(plainNs) / n / 1e3;
    state.counters["type_us"] = double(typeNs) / n / 1e3;
    static std::map<int, double> anchors;
    if (state.range(0) == 3)
        anchors[0] = double(cellNs) / n;
    if (anchors.count(0) && anchors[0] > 0)
        state.counters["vs3"] = double(cellNs) / n / anchors[0];
}
BENCHMARK(BM_NodeViewKeystrokeInACell)->Arg(3)->Arg(30)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace node_view_bench
