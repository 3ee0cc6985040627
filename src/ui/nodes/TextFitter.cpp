// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/TextFitter.h"

#include "domain/content/BoardText.h"
#include "domain/content/TextList.h"
#include "domain/table/TableEditing.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/NodeState.h"
#include "models/board/NodeStateSignals.h"
#include "ui/canvas/StageLayout.h"
#include "ui/canvas/TextsMeasuring.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace wexly {

namespace {

double insetOf(const BoardNode& node)
{
    return node.role() == QLatin1String("item") ? 12 : 0;
}

// What a fit read of a node: a node whose value is the same fits as it did.
size_t seenOf(const BoardNode& node)
{
    return qHashMulti(0, node.text(), qHash(node.props, 0), node.frame.size.width);
}

// The node's frame is as the text needs it.
bool fitsAlready(const Rect& fitted, const BoardNode& node)
{
    return std::abs(fitted.width() - node.frame.size.width) <= 0.5 &&
           std::abs(fitted.height() - node.frame.size.height) <= 0.5;
}

// Texts per worker part: a part measures for some milliseconds, so a few parts share the cores.
constexpr qsizetype asidePart = 512;

// Threads of their own: behind the shared pool's other work (a large board's tables measured
// aside at its open), the texts landed seconds late, the edges waiting for them.
QThreadPool& measuringPool()
{
    static QThreadPool* made = [] {
        auto* pool = new QThreadPool;
        pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
        pool->setObjectName(QStringLiteral("io.wexly.textfits"));
        qAddPostRoutine([] { measuringPool().waitForDone(); });
        return pool;
    }();
    return *made;
}

} // namespace

// Texts measured on workers, from copies of their nodes taken at the look. The workers hold it
// too: the fitter's end stops them and clears `receiver` under the lock, so that no worker posts
// to a fitter that is gone.
struct TextFitter::Aside {
    struct Item {
        qsizetype place = 0; // in the board's nodes at the look, -1 when not known
        size_t seen = 0;
        BoardNode node;
        Rect fitted;
    };
    std::vector<Item> items;
    std::atomic<qsizetype> partsLeft{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    TextFitter* receiver = nullptr;
};

TextFitter::~TextFitter()
{
    for (const std::shared_ptr<Aside>& aside : std::as_const(m_aside)) {
        aside->stop = true;
        const std::lock_guard guard(aside->lock);
        aside->receiver = nullptr;
        TextsMeasuring::end(m_board);
    }
}

TextFitter::TextFitter(BoardModel& board, QObject* parent) : QObject(parent), m_board(board)
{
    connect(&board, &BoardModel::boardChanged, this, &TextFitter::fitShown);
    connect(&board, &BoardModel::viewportChanged, this, &TextFitter::fitShown);
    // A canvas getting its size shows nodes too, and a canvas made on a board that already has
    // one shows them at once: fitted then, its first picture at rest is the fitted one.
    connect(&board, &BoardModel::canvasSizeChanged, this, &TextFitter::fitShown);
    // Zoomed out, a text that comes onto a slide draws its words: its paper is set after the
    // board's change, so the texts are looked at again once the states show it.
    connect(&stateSignals(board), &NodeStateSignals::shownChanged, this, [this] {
        if (m_lookOwed || !levelOfDetail(m_board.viewport().scale, false, {}).simple)
            return;
        m_lookOwed = true;
        QTimer::singleShot(0, this, [this] {
            m_lookOwed = false;
            fitShown();
        });
    });
    fitShown();
}

Rect TextFitter::fitted(const BoardNode& node, const QString& text)
{
    const double inset = insetOf(node);
    // An empty text measures one line; a final line feed adds one.
    QString measured = text;
    if (measured.isEmpty() || measured.endsWith(QLatin1Char('\n')))
        measured += QLatin1Char(' ');
    const bool list = !node.role() && TextList::style(node.props);
    const bool autoSized = node.textSizing() == TextSizing::auto_;
    Size size;
    if (autoSized) {
        size = list ? BoardText::listAutoSize(measured, node.props) : BoardText::autoSize(measured, node.props);
        size.width += inset;
    } else {
        const double width = std::max(0.0, node.frame.size.width - inset);
        size = Size{node.frame.size.width, list ? BoardText::listHeight(measured, node.props, width)
                                                : BoardText::fittedHeight(measured, node.props, width)};
    }
    const double height = node.isBoxText() ? std::max(size.height, node.frame.size.height) : std::max(size.height, 14.0);
    const double width = autoSized ? std::max(size.width, 8.0) : node.frame.size.width;
    return Rect(node.frame.origin.x, node.frame.origin.y, width, height);
}

void TextFitter::followText(NodeState& state, const QString& draft, const QString& placeholder)
{
    const BoardNode& node = state.node();
    if (node.kind != NodeKind::text)
        return;
    const bool shownPlaceholder = draft.isEmpty() && !placeholder.isEmpty() && node.textSizing() == TextSizing::auto_;
    const Rect frame = fitted(node, shownPlaceholder ? placeholder : draft);
    if (!frame.isFinite())
        return;
    if (state.previewFrame() != frame)
        state.setPreviewFrame(frame);
}

void TextFitter::followCell(NodeState& state, const QString& draft)
{
    const BoardNode& node = state.node();
    const std::optional<TableMetrics::Cell> cell = state.editingCell();
    if (node.kind != NodeKind::table || !state.isEditing() || !cell)
        return;
    // A cell outside the cells (the table shrank) leaves the props as they are.
    JSONObject props = node.props;
    const TableMetrics::Rows rows = TableMetrics::cells(props);
    if (cell->row >= 0 && cell->column >= 0 && cell->row < rows.size() && cell->column < rows[cell->row].size())
        props = TableMetrics::writing(props, cell->row, cell->column, TableMetrics::Rows{QStringList{draft}});
    const double width = std::max(node.frame.size.width, TableMetrics::size(props).width);
    double total = 0;
    for (const double h : TableMetrics::rowHeights(props, TableMetrics::columnWidths(props, width)))
        total += h;
    const double height = std::ceil(total);
    const Rect shown = state.displayFrame();
    if (!std::isfinite(width) || !std::isfinite(height))
        return;
    if (std::abs(height - shown.size.height) > 0.5 || std::abs(width - shown.size.width) > 0.5) {
        const Rect frame(node.frame.origin.x, node.frame.origin.y, width, height);
        if (state.previewFrame() != frame)
            state.setPreviewFrame(frame);
    }
}

void TextFitter::fitShown()
{
    if (m_board.exporting())
        return;
    const Rect shown = m_board.canvasBoardRect();
    if (!shown.isFinite() || shown.isEmpty())
        return;
    const Board& board = m_board.board();
    const SlideIndexKey key{board.id, board.version, board.nodes.size()};
    if (!(m_textsKey == key)) {
        // The text nodes' places, found once per board version: a move of the view looks
        // at them only, and at each of them once.
        m_textsKey = key;
        m_texts.clear();
        for (qsizetype i = 0; i < board.nodes.size(); ++i) {
            if (board.nodes.at(i).kind == NodeKind::text)
                m_texts.append(i);
        }
        m_looked.assign(size_t(m_texts.size()), false);
    }
    // Below the simple tier's scale a text is a flat shape, its words drawn only on a slide or
    // in its editor (which fits it itself): the others are measured once the view shows their
    // words, not before, and a zoomed-out view looks only at the texts on slides.
    const bool simple = levelOfDetail(m_board.viewport().scale, false, {}).simple;
    // The texts to measure, their places in the board (-1: not known), and what each was when
    // looked at.
    struct Measured {
        const BoardNode* node;
        qsizetype place;
        size_t seen;
    };
    QList<Measured> measure;
    const auto look = [&](const BoardNode& node, qsizetype place) {
        const size_t seen = seenOf(node);
        const auto found = m_seen.constFind(node.id);
        if (found != m_seen.constEnd() && *found == seen)
            return;
        m_seen.insert(node.id, seen);
        // An empty text keeps its frame.
        if (!node.text().isEmpty())
            measure.append({&node, place, seen});
    };
    if (simple) {
        // Through their states, which the board's change reaches after it: a text changed on a
        // slide is looked at again once its state shows it.
        for (const IdKey& id : m_board.paperIDs()) {
            const NodeState* state = m_board.state(id);
            if (!state)
                continue;
            const BoardNode& node = state->node();
            if (node.kind == NodeKind::text && node.frame.isFinite() && node.frame.intersects(shown))
                look(node, -1);
        }
    } else {
        for (qsizetype k = 0; k < m_texts.size(); ++k) {
            if (m_looked[size_t(k)])
                continue;
            const qsizetype place = m_texts.at(k);
            const BoardNode& node = board.nodes.at(place);
            if (!node.frame.isFinite() || !node.frame.intersects(shown))
                continue;
            m_looked[size_t(k)] = true;
            look(node, place);
        }
    }
    // The first look measures in its turn, however many: the canvas's first picture at rest
    // is the fitted one.
    const bool first = !m_lookedOnce;
    m_lookedOnce = true;
    if (!first && measure.size() > asideFrom) {
        // Measured on the main thread, thousands of texts held it for a second and more.
        auto aside = std::make_shared<Aside>();
        aside->items.reserve(size_t(measure.size()));
        for (const Measured& m : std::as_const(measure))
            aside->items.push_back(Aside::Item{m.place, m.seen, *m.node, {}});
        aside->receiver = this;
        m_aside.append(aside);
        TextsMeasuring::begin(m_board);
        m_board.keepLookupsAhead();
        const qsizetype count = qsizetype(aside->items.size());
        const qsizetype parts =
            std::clamp<qsizetype>((count + asidePart - 1) / asidePart, 1, measuringPool().maxThreadCount());
        aside->partsLeft = parts;
        for (qsizetype p = 0; p < parts; ++p) {
            measuringPool().start([aside, from = count * p / parts, to = count * (p + 1) / parts] {
                for (qsizetype i = from; i < to && !aside->stop; ++i) {
                    Aside::Item& item = aside->items[size_t(i)];
                    item.fitted = fitted(item.node, item.node.text());
                }
                if (--aside->partsLeft > 0)
                    return;
                const std::lock_guard guard(aside->lock);
                if (TextFitter* receiver = aside->receiver)
                    QMetaObject::invokeMethod(receiver, [receiver, aside] { receiver->landed(aside); },
                                              Qt::QueuedConnection);
            });
        }
        return;
    }
    QList<std::pair<QUuid, Size>> fits;
    for (const Measured& m : std::as_const(measure)) {
        const BoardNode& node = *m.node;
        // An edited node follows its draft instead.
        const NodeState* state = m_board.state(node.id);
        if (!state || state->isEditing())
            continue;
        const Rect frame = fitted(node, node.text());
        if (fitsAlready(frame, node))
            continue;
        fits.append({node.id, frame.size});
    }
    // Resized after the pass: each resize changes the board the pass reads.
    for (const auto& [id, size] : std::as_const(fits))
        fitSize(m_board, id, size);
}

void TextFitter::landed(const std::shared_ptr<Aside>& aside)
{
    m_aside.removeOne(aside);
    TextsMeasuring::end(m_board);
    const Board& board = m_board.board();
    QList<std::pair<QUuid, Size>> fitting;
    bool again = false;
    for (const Aside::Item& item : aside->items) {
        const QUuid& id = item.node.id;
        const BoardNode* node = item.place >= 0 && item.place < board.nodes.size() && board.nodes.at(item.place).id == id
                                    ? &board.nodes.at(item.place)
                                    : board.node(id);
        // A node changed since is looked at again with its change, and measured then. One that
        // still shares its props with the copy measured is unchanged without hashing them.
        const bool same = node && ((node->props.members().isSharedWith(item.node.props.members()) &&
                                    node->frame.size.width == item.node.frame.size.width) ||
                                   seenOf(*node) == item.seen);
        if (!same)
            continue;
        if (node->frame.size != item.node.frame.size) {
            // Only its height changed, which a box text's fit reads: measured again.
            if (m_seen.value(id) == item.seen) {
                m_seen.remove(id);
                again = true;
            }
            continue;
        }
        const NodeState* state = m_board.state(id);
        if (!state || state->isEditing() || fitsAlready(item.fitted, *node))
            continue;
        fitting.append({id, item.fitted.size});
    }
    for (const auto& [id, size] : std::as_const(fitting))
        fitSize(m_board, id, size);
    if (again) {
        m_textsKey = SlideIndexKey{QUuid(), -1, -1};
        fitShown();
    }
}

} // namespace wexly
