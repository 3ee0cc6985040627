// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/AskContext.h"

#include "domain/asks/AskTexts.h"
#include "domain/board/Board.h"
#include "domain/core/EnumNames.h"
#include "domain/core/IdHash.h"

#include <QtCore/QSet>

namespace wexly::Asks {

// Builds the texts handed over with an answer or a press. deliveredText() wraps the answer in
// wording that depends on the node's kind and appends the place and age from context(). Both only
// read the board, and the caller passes in the current time, so equal input at the same moment
// describes the same age.
QString context(const BoardNode& node, const Board& board, const Date& now)
{
    QString result = QStringLiteral("ボード「") + board.name + u'」';
    // Parent links from a file may loop: the walk stops at a node it has already seen.
    IdSet seen{node.id};
    for (std::optional<QUuid> parent = node.parent; parent && !seen.contains(*parent);) {
        seen.insert(*parent);
        const BoardNode* ancestor = board.node(*parent);
        if (!ancestor)
            break;
        // Preset frames and untitled ones are passed over and the walk goes on to their parents,
        // so the nearest frame that qualifies is the only one named.
        if (ancestor->kind == NodeKind::frame && !ancestor->preset() && !ancestor->title().isEmpty()) {
            result += QStringLiteral("の「") + ancestor->title() + u'」';
            break;
        }
        parent = ancestor->parent;
    }
    if (isStale(node.createdAt, now)) {
        result += localizedText("・") + relative(node.createdAt, now) +
                  (node.kind == NodeKind::action ? localizedText("の提案") : localizedText("の問い"));
    }
    return result;
}

QString deliveredText(const BoardNode& node, const QString& answer, const Board& board, const Date& now)
{
    const QString where = context(node, board, now);
    if (node.kind == NodeKind::action) {
        const QString label = node.text();
        // The button is named only if that adds something: label "実行" with answer "はい" on board
        // "計画" gives "はい（ボタン「実行」・ボード「計画」）", while an empty label or one equal to the answer leaves
        // the button part out.
        const QString button = !label.isEmpty() && label != answer ? QStringLiteral("ボタン「") + label +
                                                                         QStringLiteral("」・")
                                                                   : QString();
        return answer + u'（' + button + where + u'）';
    }
    return QStringLiteral("問い「") + node.text() + QStringLiteral("」への答え：") + answer + u'（' + where + u'）';
}

} // namespace wexly::Asks
