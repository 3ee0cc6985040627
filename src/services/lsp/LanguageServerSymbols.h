// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Symbols as language servers answer them. Positions are the protocol's: zero-based line
// and character. Servers are outside input, so numbers are kept wide and may be anything.

#include <QtCore/QString>

#include <optional>

namespace wexly {

// The protocol's symbol kinds by their numbers; a server may send a number outside them.
enum class SymbolKind : int {
    File = 1,
    Module,
    Namespace,
    Package,
    Class,
    Method,
    Property,
    Field,
    Constructor,
    Enum,
    Interface,
    Function,
    Variable,
    Constant,
    String,
    Number,
    Boolean,
    Array,
    Object,
    Key,
    Null,
    EnumMember,
    Struct,
    Event,
    Operator,
    TypeParameter,
};

struct LSPPosition {
    qint64 line = 0;
    qint64 character = 0;
    friend bool operator==(const LSPPosition&, const LSPPosition&) = default;
};

struct LSPRange {
    LSPPosition start;
    LSPPosition end;
    friend bool operator==(const LSPRange&, const LSPRange&) = default;
};

// One document symbol flattened from the document's symbol tree.
struct FlatSymbol {
    QString name;
    std::optional<QString> detail;
    SymbolKind kind = SymbolKind::Variable;
    std::optional<QString> container;
    LSPRange range;
    int depth = 0; // nesting level, 0 at the top
    friend bool operator==(const FlatSymbol&, const FlatSymbol&) = default;
};

// One hit of a project-wide symbol search.
struct ProjectSymbol {
    QString name;
    SymbolKind kind = SymbolKind::Variable;
    std::optional<QString> container;
    QString uri;
    LSPRange range;
    QString server; // the label of the answering server
    friend bool operator==(const ProjectSymbol&, const ProjectSymbol&) = default;
};

} // namespace wexly
