// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Composite board parts: a frame naming its preset in "preset", holding texts, list frames
// with item texts and group frames that each name the part they fill in "role". Agents see
// a placed preset as flat props (one text per part key); these turn flat props into nodes
// and commands and read them back.

#include "domain/board/Board.h"
#include "domain/board/FrameLayout.h"
#include "domain/core/Author.h"
#include "domain/core/Geometry.h"
#include "domain/json/JSONValue.h"
#include "domain/presets/ComponentRegistry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Board;
struct BoardCommand;
struct BoardNode;
class BoardLookup;

struct Preset {
    struct FrameStyle {
        FrameLayout layout = FrameLayout::column;
        double gap = 6;
        double padding = 14;
        double minWidth = 160;
        double maxWidth = 320;
        LayoutAlign align = LayoutAlign::stretch;
        bool surface = true; // the frame draws a filled surface

        friend bool operator==(const FrameStyle&, const FrameStyle&) = default;
    };

    // One part: a text, a list of item texts, or a group of nested parts.
    struct Part {
        enum class Kind { text, list, group };

        Kind kind = Kind::text;
        QString role;
        QString placeholder; // a localisation key; texts and lists
        QString key;         // the flat prop; texts and lists
        JSONObject style;    // merged into the node's props; texts and lists
        bool optional = false;
        bool required = false;
        FrameLayout layout = FrameLayout::column; // groups
        double gap = 0;                           // groups
        LayoutAlign align = LayoutAlign::start;   // groups
        QList<Part> parts;                        // groups

        static Part text(QString role, QString placeholder, QString key, JSONObject style = {}, bool optional = false,
                         bool required = false);
        static Part list(QString role, QString placeholder, QString key, JSONObject style = {});
        static Part group(QString role, FrameLayout layout, double gap, LayoutAlign align, QList<Part> parts);

        bool isGroup() const { return kind == Kind::group; }
    };

    // A fillable slot: a text or list part seen flat.
    struct Slot {
        QString role;
        QString placeholder;
        QString key;
        bool list = false;
        bool optional = false;
        JSONObject style;

        friend bool operator==(const Slot&, const Slot&) = default;
    };

    QString name;
    QString label; // a localisation key
    QString guidance;
    QList<Part> parts;
    FrameStyle frame;

    // ---- catalogue
    static const QList<Preset>& all();
    static const Preset& card();
    static const Preset& heading();
    static const Preset& field();
    static const Preset& step();
    static const Preset& list();
    static std::optional<Preset> named(QStringView name);
    // The label in the current language.
    QString displayLabel() const;

    // ---- slots and prop definitions, depth first
    // Named with a trailing underscore: "slots" is a keyword of Qt.
    static QList<Slot> slots_(const QList<Part>& parts);
    QList<Slot> slots_() const { return slots_(parts); }
    static QList<PropDefinition> props(const QList<Part>& parts);
    QList<PropDefinition> props() const { return props(parts); }
    // The enclosing groups and the first text or list part with the role; nothing when none.
    static std::optional<QList<Part>> path(const QString& role, const QList<Part>& parts);
    // The part list that directly holds the text or list part with the role.
    static QList<Part> siblingParts(const QString& role, const QList<Part>& parts);

    // ---- placing, estimating, reading back
    // The nodes of a newly placed preset, the frame first.
    QList<BoardNode> expand(const JSONObject& props, Point origin, const Author& author, const QUuid& frameID,
                            std::optional<double> width = std::nullopt) const;
    // Where the nodes of one part list go.
    struct PartPlacement {
        QUuid parent;
        double width = 0;     // the inner width of the parent
        bool vertical = true; // parts stacked downwards, else side by side
        Author author;
    };
    // The nodes of one part list under a parent, advancing the cursor.
    static QList<BoardNode> expandParts(const QList<Part>& parts, const JSONObject& props, Point& cursor,
                                        const PartPlacement& placement);
    static Size estimatedSize(const Preset& preset, const JSONObject& props, std::optional<double> width);
    static Size estimatedContent(const QList<Part>& parts, const JSONObject& props, bool vertical,
                                 std::optional<double> width);
    // The flat props of a placed preset frame.
    JSONObject fold(const BoardNode& frame, const Board& board) const;
    static void fold(const QList<Part>& parts, const QUuid& under, const Board& board, JSONObject& into);

    static JSONObject textProps(const QString& text, const QString& role, const JSONObject& style, bool fixedWidth,
                                std::optional<int> order);
    static JSONObject listFrameProps(const QString& role, std::optional<int> order);
    static JSONObject groupFrameProps(const QString& role, FrameLayout layout, double gap, LayoutAlign align,
                                      std::optional<int> order);
    // The entries of a list value: split at line feeds and "|", bullets and blanks trimmed.
    static QStringList splitItems(const QString& value);
    // Array values joined into one text per key (their string elements, one per line).
    static JSONObject normalized(const JSONObject& props);

    // ---- changing a placed preset
    QList<BoardCommand> updateCommands(const BoardNode& frame, const JSONObject& props, const Board& board,
                                       const Author& author) const;
    static void update(const QList<Part>& parts, const BoardNode& under, const JSONObject& props, const Board& board,
                       const Author& author, bool vertical, QList<BoardCommand>& into);
    // Commands that bring the frame's spacing and its groups and lists back to the catalogue.
    QList<BoardCommand> styleCommands(const BoardNode& frame, const Board& board) const;
    // The same with the board's lookups made once for many frames.
    QList<BoardCommand> styleCommands(const BoardNode& frame, const BoardLookup& lookup) const;
    // The same through an index of the board whose ids are unique (one already at hand).
    QList<BoardCommand> styleCommands(const BoardNode& frame, const Board& board, const Board::Index& index) const;

    struct EmptySlot {
        QList<BoardCommand> commands;
        QUuid textID; // the text to edit
    };
    // The commands that add one missing slot empty; nothing when no text or list has the role.
    std::optional<EmptySlot> emptySlotCommands(const QString& role, const BoardNode& frame, const Board& board,
                                               const Author& author) const;
};

// Node props that presets write and other board code reads.
namespace PresetProps {

bool isHug(const BoardNode& node);        // "sizing" is "hug"
bool drawsSurface(const BoardNode& node); // "surface", else whether the node names a preset
std::optional<double> order(const BoardNode& node);
std::optional<double> minWidth(const BoardNode& node);
std::optional<double> maxWidth(const BoardNode& node);
double marginTop(const BoardNode& node); // 0 when absent

// The estimated one-line width of a preset text: a wide character takes the point size, any
// other 0.6 of it.
double estimatedWidth(const QString& text, const QString& role, const JSONObject& style);

} // namespace PresetProps

} // namespace wexly
