// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/BoardEdge.h"
#include "domain/board/BoardNode.h"
#include "domain/board/FrameLayout.h"
#include "domain/database/BoardDatabase.h"
#include "domain/database/DatabaseEdit.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>
#include <variant>

namespace wexly {

// One edit of a board. Commands are plain values; they are never stored.
struct BoardCommand {
    struct CreateDatabase {
        BoardDatabase database;
        friend bool operator==(const CreateDatabase&, const CreateDatabase&) = default;
    };
    struct EditDatabase {
        QUuid id;
        // Order counts: equality and hash both go through the list in sequence.
        QList<DatabaseEdit> edits;
        friend bool operator==(const EditDatabase&, const EditDatabase&) = default;
    };
    struct Create {
        BoardNode node;
        friend bool operator==(const Create&, const Create&) = default;
    };
    // The three optional parts are independent, so one command can change properties, frame and
    // parent together.
    struct Update {
        QUuid id;
        std::optional<JSONObject> props; // a null value removes that property
        std::optional<Rect> frame;
        // Absent: keep the containing frame; present and empty: top level; else that frame.
        std::optional<std::optional<QUuid>> parent;
        friend bool operator==(const Update&, const Update&) = default;
    };
    // The ids are compared as a list, so the same ids in another order make an unequal command.
    struct Delete {
        QList<QUuid> ids;
        friend bool operator==(const Delete&, const Delete&) = default;
    };
    struct Connect {
        BoardEdge edge;
        friend bool operator==(const Connect&, const Connect&) = default;
    };
    // Holds the same payload as Connect; only the alternative in the variant tells the two apart.
    struct UpdateEdge {
        BoardEdge edge;
        friend bool operator==(const UpdateEdge&, const UpdateEdge&) = default;
    };
    struct Disconnect {
        QList<QUuid> ids;
        friend bool operator==(const Disconnect&, const Disconnect&) = default;
    };
    struct Arrange {
        QUuid frameID;
        FrameLayout layout = FrameLayout::free;
        friend bool operator==(const Arrange&, const Arrange&) = default;
    };
    struct BringToFront {
        QUuid id;
        friend bool operator==(const BringToFront&, const BringToFront&) = default;
    };
    // One command serves both directions: `pinned` true pins the ids, false releases them.
    struct Pin {
        QList<QUuid> ids;
        bool pinned = true;
        friend bool operator==(const Pin&, const Pin&) = default;
    };

    // Exactly one edit is held at a time. The position of an alternative in this list feeds the
    // hash through index(), so reordering the list changes hash values, though not equality.
    std::variant<CreateDatabase, EditDatabase, Create, Update, Delete, Connect, UpdateEdge, Disconnect, Arrange,
                 BringToFront, Pin>
        value;

    // The factories take lists and larger payloads by value and move them in, so a caller that
    // passes a temporary or a moved value avoids a copy.
    static BoardCommand createDatabase(BoardDatabase database) { return {CreateDatabase{std::move(database)}}; }
    static BoardCommand editDatabase(const QUuid& id, QList<DatabaseEdit> edits)
    {
        return {EditDatabase{id, std::move(edits)}};
    }
    static BoardCommand create(BoardNode node) { return {Create{std::move(node)}}; }
    // Parts left out stay absent. For the parent, std::nullopt or {} gives the outer empty
    // optional, which keeps the containing frame; to move a node to the top level, pass
    // std::optional<QUuid>{}, which gives a present but empty value.
    static BoardCommand update(const QUuid& id, std::optional<JSONObject> props = {}, std::optional<Rect> frame = {},
                               std::optional<std::optional<QUuid>> parent = {})
    {
        return {Update{id, std::move(props), frame, parent}};
    }
    // The case `delete`, renamed for the keyword.
    static BoardCommand delete_(QList<QUuid> ids) { return {Delete{std::move(ids)}}; }
    static BoardCommand connect(BoardEdge edge) { return {Connect{std::move(edge)}}; }
    static BoardCommand updateEdge(BoardEdge edge) { return {UpdateEdge{std::move(edge)}}; }
    static BoardCommand disconnect(QList<QUuid> ids) { return {Disconnect{std::move(ids)}}; }
    static BoardCommand arrange(const QUuid& frameID, FrameLayout layout) { return {Arrange{frameID, layout}}; }
    static BoardCommand bringToFront(const QUuid& id) { return {BringToFront{id}}; }
    static BoardCommand pin(QList<QUuid> ids, bool pinned) { return {Pin{std::move(ids), pinned}}; }

    // The one-line Japanese summary, used to name an activity without a summary of its own.
    QString summary() const;

    // Compares the variant: the alternatives must match first, then their payloads.
    friend bool operator==(const BoardCommand&, const BoardCommand&) = default;
};

// Found by argument-dependent lookup, which together with the equality above lets a command be a
// key in Qt's hash containers. A field added to an alternative joins the defaulted equality by
// itself, but enters the hash only when it is added there.
size_t qHash(const BoardCommand& command, size_t seed = 0) noexcept;

} // namespace wexly
