// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/TextFitter.h"

#include "domain/content/BoardText.h"
#include "domain/content/TextList.h"
#include "domain/table/TableEditing.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/NodeState.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

double insetOf(const BoardNode& node)
{
    return node.role() == QLatin1String("item") ? 12 : 0;
}

} // namespace

TextFitter::TextFitter(BoardModel& board, QObject* parent) : QObject(parent), m_board(board)
{
    connect(&board, &BoardModel::boardChanged, this, &TextFitter::fitShown);
    connect(&board, &BoardModel::viewportChanged, this, &TextFitter::fitShown);
    // A canvas getting its size shows nodes too, and a canvas made on a board that already has
    // one shows them at once: fitted then, its first picture at rest is the fitted one.
    connect(&board, &BoardModel::canvasSizeChanged, this, &TextFitter::fitShown);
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
    QList<std::pair<QUuid, Size>> fits;
    for (qsizetype k = 0; k < m_texts.size(); ++k) {
        if (m_looked[size_t(k)])
            continue;
        const BoardNode& node = board.nodes.at(m_texts.at(k));
        if (!node.frame.isFinite() || !node.frame.intersects(shown))
            continue;
        m_looked[size_t(k)] = true;
        const size_t seen = qHashMulti(0, node.text(), qHash(node.props, 0), node.frame.size.width);
        const auto found = m_seen.constFind(node.id);
        if (found != m_seen.constEnd() && *found == seen)
            continue;
        m_seen.insert(node.id, seen);
        const NodeState* state = m_board.state(node.id);
        // An edited node follows its draft instead; an empty text keeps its frame.
        if (!state || state->isEditing() || node.text().isEmpty())
            continue;
        const Rect frame = fitted(node, node.text());
        if (std::abs(frame.width() - node.frame.size.width) <= 0.5 &&
            std::abs(frame.height() - node.frame.size.height) <= 0.5)
            continue;
        fits.append({node.id, frame.size});
    }
    // Resized after the pass: each resize changes the board the pass reads.
    for (const auto& [id, size] : std::as_const(fits))
        fitSize(m_board, id, size);
}

} // namespace wexly
