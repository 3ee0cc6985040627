// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The contents of question and action nodes, laid out as painted parts in the node's own
// points so that the canvas draws them at any zoom and the popover at its own size. A part
// that takes a press says what it does; running it goes through the board model only.

#include "domain/asks/Asks.h"
#include "domain/board/BoardNode.h"
#include "domain/content/ThemeColor.h"
#include "domain/core/Date.h"
#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <functional>
#include <optional>

class QPainter;

namespace wexly {

class BoardModel;
class NodeState;

// One painted piece of an ask view.
struct AskPart {
    enum class Role {
        plain,         // shows only
        dismiss,       // the corner close button
        retract,       // the take-back link of the status row
        option,        // a choice; ticks in a multi question, answers otherwise
        sendPicked,    // sends the ticked choices
        writeIdle,     // the idle answer field: opens it
        writeOpen,     // the open answer field, where the typed text stands
        sendAnswer,    // the round send button of the open field
        otherAnswer,   // the "ほかの答えを書く" link
        questionField, // the text of a new question being written
        button,        // the action's button
        notice,        // the note after a take-back
    };
    Role role = Role::plain;
    Rect rect;          // in the view's own points
    QString text;       // shown as plain text
    QString symbol;     // a system symbol drawn at the start of the part, or alone
    QString hoverName;  // shown above the part while hovered
    QString choice;     // an option's whole text
    bool enabled = true;
    bool picked = false;
    bool placeholder = false; // the text is a placeholder
    bool keyed = false;       // the option the keyboard is on
    // The look.
    double size = 12;
    QFont::Weight weight = QFont::Normal;
    ThemeColor color;
    std::optional<ThemeColor> symbolColor;
    double symbolSize = 0; // 0: the text's size
    QFont::Weight symbolWeight = QFont::Normal;
    std::optional<ThemeColor> fill;
    std::optional<ThemeColor> outline;
    double radius = 0; // a capsule when half the height or more
    bool underline = false;
    bool wrap = false;
    bool trailingArrow = false; // the action's "arrow.right" at the far end
    double inset = 0;           // of the label from the part's left edge
    // The round send button inside an answer field.
    std::optional<Rect> sendCircle;

    bool takesPress() const { return role != Role::plain && role != Role::notice && enabled; }
};

struct AskViewLayout {
    Size size;
    ThemeColor background;
    std::optional<ThemeColor> background2; // none: no background of its own
    std::optional<ThemeColor> outline;
    QList<AskPart> parts;

    // The topmost part that takes a press at a point.
    const AskPart* at(Point point) const;
    const AskPart* find(AskPart::Role role) const;
    QList<const AskPart*> all(AskPart::Role role) const;
    // Every text shown, in order, for tests and accessibility.
    QStringList texts() const;
};

// What a view keeps of its own between drawings.
struct AskViewState {
    QString draft;
    QStringList picked;
    std::optional<QString> notice;
    // The option the keyboard is on, by its place among the options shown.
    std::optional<qsizetype> keyOption;
    friend bool operator==(const AskViewState&, const AskViewState&) = default;
};

// The node state flags a view reads.
struct AskViewFlags {
    bool selected = false;
    bool hovered = false;
    bool editing = false;
    bool live = false; // the answer field is open
    bool inPopover = false;
    static AskViewFlags of(const NodeState& state, bool inPopover = false);
};

// The status row under an answered ask, with its take-back link.
struct AskStatusRow {
    std::optional<QString> line;
    bool retractable = false;
    static constexpr double height = 16;
    void add(AskViewLayout& layout, Point origin, double width) const;
    static QString retractHover();
};

// The short-lived note after a take-back; hangs just below its owner's lower edge.
struct AskNotice {
    QString text;
    // Below the owner, wrapped within its width.
    void add(AskViewLayout& layout, double ownerHeight, double ownerWidth) const;
};

// The close button in the corner of an agent's waiting ask.
struct AskDismissButton {
    QString what; // "問い" or "提案", localized
    void add(AskViewLayout& layout, double ownerWidth) const;
    static QString hoverName(const QString& what);
};

namespace AskQuestionView {
// At most this many options show, each cut at this many characters.
constexpr qsizetype maxOptions = 50;
constexpr qsizetype maxOptionLength = 200;

AskViewLayout layout(const BoardNode& node, const AskViewFlags& flags, const AskViewState& state, Size size,
                     const Date& now);
// The choices shown, bounded; an option's whole text stays in the part's `choice`.
QStringList shownChoices(const JSONObject& props);
// The ticked choices in option order, joined by "、"; a ticked text no longer among them first.
QString pickedAnswer(const QStringList& choices, const QStringList& picked);
} // namespace AskQuestionView

namespace AskActionView {
AskViewLayout layout(const BoardNode& node, const AskViewFlags& flags, const AskViewState& state, Size size,
                     const Date& now);
QString prompt(const BoardNode& node);
} // namespace AskActionView

// The layout of either kind; an empty layout for other nodes.
AskViewLayout askLayout(const BoardNode& node, const AskViewFlags& flags, const AskViewState& state, Size size,
                        const Date& now);

// Draws a layout with its top-left corner at the painter's origin.
void paintAskLayout(QPainter& painter, const AskViewLayout& layout, bool dark);

// What a press on a part does to the board and the view's own state. `state` may be null
// (a node whose state is gone); `showNotice` gets the text of a take-back that did something.
struct AskPress {
    BoardModel& board;
    QUuid id;
    AskViewState& view;
    NodeState* state = nullptr;
    std::function<void(const QString&)> showNotice;
    // Opens the answer field with the keyboard in it.
    std::function<void()> focusField;

    void run(const AskPart& part) const;
    // Answers with a text; whether the board took it.
    bool answer(const QString& text) const;
    void beginWriting() const;
    void retract() const;
    // Stores a new question's text typed in place.
    void commitQuestion() const;
};

} // namespace wexly
