// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <variant>

namespace wexly {

// Holds a refusal as one of several small structs in a variant, each with just the data its
// sentence needs. Callers build an error through the static functions and turn it into text with
// message(), which visits the variant. Equality compares the alternative as well as its data, and
// qHash follows the same rule, so errors can serve as hash keys. DatabaseError is only declared,
// as it is merely taken by reference here.
struct DatabaseError;

// Why an edit of a board was refused. `message()` is the sentence shown to the person or
// returned to an agent.
struct BoardError {
    struct Database {
        QString message;
        friend bool operator==(const Database&, const Database&) = default;
    };
    struct NodeNotFound {
        QUuid id;
        friend bool operator==(const NodeNotFound&, const NodeNotFound&) = default;
    };
    struct DuplicateNode {
        QUuid id;
        friend bool operator==(const DuplicateNode&, const DuplicateNode&) = default;
    };
    struct EdgeNotFound {
        QUuid id;
        friend bool operator==(const EdgeNotFound&, const EdgeNotFound&) = default;
    };
    struct NotAFrame {
        QUuid id;
        friend bool operator==(const NotAFrame&, const NotAFrame&) = default;
    };
    struct StaleVersion {
        // The version the edit was made against; actual is the one the board has now.
        qint64 expected = 0;
        qint64 actual = 0;
        friend bool operator==(const StaleVersion&, const StaleVersion&) = default;
    };
    struct EditedByPerson {
        QUuid id; // the slide the person is editing
        friend bool operator==(const EditedByPerson&, const EditedByPerson&) = default;
    };
    struct InvalidEdge {
        friend bool operator==(const InvalidEdge&, const InvalidEdge&) = default;
    };

    // Several alternatives hold nothing but an id, and their separate types are what keeps them
    // unequal. A default-made BoardError holds the first one, Database, with an empty message.
    std::variant<Database, NodeNotFound, DuplicateNode, EdgeNotFound, NotAFrame, StaleVersion, EditedByPerson,
                 InvalidEdge>
        value;

    static BoardError database(QString message) { return {Database{std::move(message)}}; }
    static BoardError database(const DatabaseError& error);
    static BoardError nodeNotFound(const QUuid& id) { return {NodeNotFound{id}}; }
    static BoardError duplicateNode(const QUuid& id) { return {DuplicateNode{id}}; }
    static BoardError edgeNotFound(const QUuid& id) { return {EdgeNotFound{id}}; }
    static BoardError notAFrame(const QUuid& id) { return {NotAFrame{id}}; }
    // Both arguments are of the same type, so swapping them compiles and only turns the message
    // round.
    static BoardError staleVersion(qint64 expected, qint64 actual) { return {StaleVersion{expected, actual}}; }
    static BoardError editedByPerson(const QUuid& slideID) { return {EditedByPerson{slideID}}; }
    static BoardError invalidEdge() { return {InvalidEdge{}}; }

    QString message() const;

    friend bool operator==(const BoardError&, const BoardError&) = default;
};

size_t qHash(const BoardError& error, size_t seed = 0) noexcept;

} // namespace wexly
