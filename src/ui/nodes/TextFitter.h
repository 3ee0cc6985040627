// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Keeps text nodes fitted to their text, outside painting: when a text node whose words the
// canvas draws changes its text, props or width, or first shows them, its text is measured; while it is edited its preview frame follows
// the draft, otherwise the board model is asked to resize it. Exports and picture renders
// never measure.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "models/board/SlideIndexKey.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

namespace wexly {

class BoardModel;
class NodeState;
struct BoardNode;

class TextFitter final : public QObject {
    Q_OBJECT

public:
    explicit TextFitter(BoardModel& board, QObject* parent = nullptr);
    ~TextFitter() override;

    // The frame a text node takes for a text: auto-sized nodes follow it in both directions
    // (at least 8 wide, 14 high), box texts only grow, others keep their width.
    static Rect fitted(const BoardNode& node, const QString& text);

    // While editing: the preview frame follows the draft; an empty auto-sized text takes the
    // room of the placeholder its editor shows, so the edit box holds it.
    static void followText(NodeState& state, const QString& draft, const QString& placeholder = {});
    // While a table cell is edited: the preview frame grows with the cell's draft (never
    // narrower than the stored frame), so the table grows while the text is typed.
    static void followCell(NodeState& state, const QString& draft);
    // The shown text nodes that changed since the last look are fitted. When a look finds
    // more than `asideFrom` to measure (a fit of a large board shows thousands at once), they
    // are measured on worker threads and fitted together when all are measured (but in the
    // first look, which the canvas's first picture shows).
    void fitShown();
    static constexpr qsizetype asideFrom = 256;
    // Texts measured on workers whose fits have not landed yet.
    bool measuring() const { return !m_aside.isEmpty(); }

private:
    struct Aside;
    void landed(const std::shared_ptr<Aside>& aside);

    BoardModel& m_board;
    IdMap<size_t> m_seen; // node → what its text, props and width were when last fitted
    SlideIndexKey m_textsKey{QUuid(), -1, -1};
    QList<qsizetype> m_texts;  // the text nodes' places in the board
    std::vector<bool> m_looked; // per text node: looked at for this board version
    QList<std::shared_ptr<Aside>> m_aside;
    bool m_lookedOnce = false;
    bool m_lookOwed = false;
};

} // namespace wexly
