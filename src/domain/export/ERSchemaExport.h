// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Entity tables copied as text: SQL table definitions or a Mermaid entity-relationship
// diagram. The nodes are written in the order given, neither sorted nor filtered.

#include "domain/entity/Cardinality.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace wexly {

struct BoardEdge;
struct BoardNode;

namespace ERSchema {

// One "create table" statement per node, with foreign keys from the edges between them.
QString sql(const QList<BoardNode>& nodes, const QList<BoardEdge>& edges);
// "erDiagram", a line per relation between the nodes, then a block per node.
QString mermaid(const QList<BoardNode>& nodes, const QList<BoardEdge>& edges);
// The crow's-foot symbol of a relation end: the left end stands at the referenced table.
QString mermaidEnd(Cardinality value, bool left);
// An entity name Mermaid reads back as itself: spaces and refused characters become "_",
// and a name that would read as a keyword or a number is quoted.
QString ident(QStringView text);
// An attribute type or name Mermaid reads as one word.
QString attributeIdent(QStringView text);

} // namespace ERSchema

} // namespace wexly
