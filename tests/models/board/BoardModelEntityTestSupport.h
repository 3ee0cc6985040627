// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Entity tables for the entity tests, and key scripts for the row editor.

#include "BoardModelTestSupport.h"

#include "domain/content/EntityMetrics.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace wexly::model_test {

// "name type pk" lines, the key word last.
inline QList<EntityColumn> columnsOf(const QStringList& lines)
{
    QList<EntityColumn> out;
    for (const QString& line : lines)
        out.append(*EntityColumn::fromLine(line));
    return out;
}

inline QStringList linesOf(const QList<EntityColumn>& columns)
{
    QStringList out;
    for (const EntityColumn& c : columns)
        out.append(c.line() + (c.key ? u' ' + toString(*c.key) : QString()));
    return out;
}

inline BoardNode table(unsigned n, const QString& title, const QStringList& lines, Rect frame = {0, 0, 200, 120})
{
    return node(n, NodeKind::entity, std::nullopt, frame,
                JSONObject{{"title", title}, {"columns", EntityMetrics::encode(columnsOf(lines))}});
}

inline QStringList columnLines(const BoardModel& model, unsigned n)
{
    return linesOf(EntityMetrics::columns(model.board().node(id(n))->props));
}

// "off", "title", "row K name", "row K type", "new K".
inline QString focusOf(const BoardModel& model, unsigned n)
{
    const NodeState* state = model.state(id(n));
    if (!state || !state->isEditing() || model.interaction()->editingID() != id(n))
        return QStringLiteral("off");
    if (!state->editingRow())
        return QStringLiteral("title");
    if (state->insertingRow())
        return QStringLiteral("new %1").arg(*state->editingRow());
    return QStringLiteral("row %1 %2").arg(*state->editingRow()).arg(state->editingType() ? u"type" : u"name");
}

// Steps: "type:TEXT" sets the field's text; keys "Return", "Tab", "S-Tab", "Up", "Down",
// "A-Up", "A-Down", "C-Return" (with Command), "M-Return" (with marked text), "Delete".
// Each key runs through the editor's key routing and the event loop. The consumed flags.
inline QList<bool> play(BoardModel& model, unsigned n, const QStringList& script)
{
    QList<bool> consumed;
    for (const QString& step : script) {
        if (step.startsWith(u"type:")) {
            setDraft(model, id(n), step.mid(5));
            continue;
        }
        EntityKeyPress press;
        QString key = step;
        if (key.startsWith(u"S-"))
            press.shift = true;
        else if (key.startsWith(u"A-"))
            press.option = true;
        else if (key.startsWith(u"C-"))
            press.command = true;
        else if (key.startsWith(u"M-"))
            press.marked = true;
        if (key.size() > 2 && key[1] == u'-')
            key = key.mid(2);
        press.key = key;
        consumed.append(entityKey(model, id(n), press));
        QCoreApplication::processEvents();
    }
    return consumed;
}

} // namespace wexly::model_test
