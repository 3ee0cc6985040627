// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The catalogue of node components described to agents: what each kind is called and for,
// which props an agent may set, how large a new node is and whether it holds other nodes.
// The texts are addressed to the model and are part of the product's vocabulary.

#include "domain/board/ComponentNames.h"
#include "domain/board/NodeKind.h"
#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly {

// One prop that agents may set.
struct PropDefinition {
    struct PropType {
        enum class Kind { choice, string, number, bool_, stringArray, rows, columns, style, object };

        Kind kind = Kind::string;
        QStringList choices; // the allowed values of a choice, in order

        static PropType choice(QStringList values) { return {Kind::choice, std::move(values)}; }
        static PropType of(Kind kind) { return {kind, {}}; }

        friend bool operator==(const PropType&, const PropType&) = default;
    };

    QString key;
    PropType type;
    QString description;
    bool required = false;

    friend bool operator==(const PropDefinition&, const PropDefinition&) = default;
};

struct ComponentDefinition {
    NodeKind kind = NodeKind::frame;
    QString name; // Japanese display name of the kind
    QString guidance;
    QList<PropDefinition> props;
    Size defaultSize;
    bool canContainChildren = false;

    friend bool operator==(const ComponentDefinition&, const ComponentDefinition&) = default;
};

namespace ComponentRegistry {

// Every entry in catalogue order; `box` has none.
const QList<ComponentDefinition>& all();
// The first entry of the kind, or the frame's entry for a kind without one.
ComponentDefinition definition(NodeKind kind);
// The catalogue as plain text for the model, built anew on each call.
QString catalogText();
// The text-style props shared by notes, shapes and tables: nine, or ten with `vertical`.
QList<PropDefinition> textStyleProps(const QString& defaultAlign, bool vertical, const QString& defaultSize);

} // namespace ComponentRegistry

} // namespace wexly
