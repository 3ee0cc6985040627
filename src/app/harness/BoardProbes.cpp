// SPDX-License-Identifier: GPL-3.0-or-later
// Probes that bring content of their own: demonstration decks, a table and lists to edit in
// place, edges and entities, a card and mode frames. Each adds, never removes.
#include "app/harness/VisualProbe.h"

#include "app/harness/DebugSnapshot.h"
#include "app/harness/HarnessTasks.h"

#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardEdge.h"
#include "domain/content/EntityMetrics.h"
#include "domain/edit/PresetRetirement.h"
#include "domain/er/ERSchema.h"
#include "domain/presets/Preset.h"
#include "domain/slides/BoardSlides.h"
#include "domain/table/TableMetrics.h"
#include "domain/table/TableSizing.h"
#include "domain/table/TableStyles.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/BoardModelTables.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CanvasViewport.h"
#include "models/board/NodeState.h"
#include "services/tools/BoardTools.h"
#include "ui/nodes/ListTextView.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextEdit>

namespace wexly::VisualProbe {

namespace {

// Makes a new agent id on each call, so two probe runs on one board count as two different agents.
const Author probeAgent() { return Author::agent(QUuid::createUuid(), QStringLiteral("確かめ")); }

// Builds one entry of the "items" list that createThroughTools hands to create_nodes. `key` names
// the entry so that later entries can point at it, and `inside` is the key of the frame it goes
// into. For example, item("note", props, nullptr, "s2") gives a kind, the props and a placement
// {type: "in", ref: "s2"}, but no key.
JSONObject item(const char* kind, JSONObject props, const char* key = nullptr, const char* inside = nullptr)
{
    JSONObject out{{QStringLiteral("kind"), JSONValue(kind)}, {QStringLiteral("props"), std::move(props)}};
    // A null key or container leaves the field out altogether, rather than sending an empty one.
    if (key)
        out.insert(QStringLiteral("key"), JSONValue(key));
    if (inside)
        out.insert(QStringLiteral("placement"),
                   JSONObject{{QStringLiteral("type"), JSONValue("in")}, {QStringLiteral("ref"), JSONValue(inside)}});
    return out;
}


// The items placed by an agent of its own; a refusal places nothing and is dropped.
void createThroughTools(BoardModel& model, JSONArray items)
{
    (void)BoardTools::execute(QStringLiteral("create_nodes"), JSONObject{{QStringLiteral("items"), std::move(items)}},
                              model, probeAgent());
}

// Ends any in-place edit and fits the view to every deck of the board, touching the viewport
// only when the fit moves it.
void frameDecks(BoardModel& model, double padding)
{
    if (CanvasInteraction* interaction = model.interaction())
        interaction->endEditing();
    // Collects every deck on the board, including those placed before the calling probe ran, so
    // repeated seeding widens the view to show them all.
    QList<QUuid> ids;
    for (const BoardNode& deck : decks(model.board()))
        ids.append(deck.id);
    // Without a deck, as after refused items on an empty board, the view stays where it was.
    const std::optional<Rect> bounds = model.board().bounds(ids);
    if (ids.isEmpty() || !bounds)
        return;
    CanvasViewport viewport = model.viewport();
    viewport.fit(*bounds, model.canvasSize(), padding);
    if (viewport != model.viewport())
        model.setViewport(viewport);
}

// The first shown window of that title.
QWidget* windowTitled(const QString& title)
{
    // The list of top-level widgets also holds hidden windows, so visibility is checked as well as
    // the exact title.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowTitle() == title)
            return top;
    }
    return nullptr;
}

// Row first, then column, both counted from 0: the cell in row 3, column 2 reads "(3,2)".
QString cellText(const TableMetrics::Cell& cell) { return QStringLiteral("(%1,%2)").arg(cell.row).arg(cell.column); }

// Lists only the attributes the face sets, in the fixed order size, bold, color, font. A face that
// sets none gives "{}", and one with just size 20 and bold gives "{size:20,bold:true}".
QString faceText(const TextFace& face)
{
    QStringList parts;
    if (face.size)
        parts.append(QStringLiteral("size:") + QString::number(*face.size));
    if (face.bold)
        parts.append(QStringLiteral("bold:") + (*face.bold ? QStringLiteral("true") : QStringLiteral("false")));
    if (face.color)
        parts.append(QStringLiteral("color:") + *face.color);
    if (face.font)
        parts.append(QStringLiteral("font:") + toString(*face.font));
    return u'{' + parts.join(u',') + u'}';
}

// "[tableProbe] VARIANT range=… editing=… runs=…": the cell range, whether the table is being
// edited, and the formatted runs of the cell "映る" in row 1.
void tableResult(BoardModel& model, const QUuid& id, const QString& variant)
{
    // The range and the state are both optional: a missing range is logged as "nil", and a missing
    // state counts as not editing.
    const std::optional<TableMetrics::CellRange> range = tableRange(model, id);
    const NodeState* state = model.state(id);
    QString runs = QStringLiteral("nil");
    if (const BoardNode* table = model.board().node(id)) {
        const TableMetrics::RunGrid grid = TableMetrics::runs(table->props);
        // Row 1, column 3 is where tableProbe puts "映る". The sizes are checked before indexing
        // because the grid comes from the props as they stand now, and the entry itself may hold
        // no runs, in which case "nil" stays.
        if (grid.size() > 1 && grid[1].size() > 3 && grid[1][3]) {
            QStringList each;
            for (const TextRun& run : *grid[1][3])
                each.append(DebugSnapshot::quotedText(run.text) + faceText(run.face));
            runs = u'[' + each.join(QStringLiteral(", ")) + u']';
        }
    }
    // The four texts go through one arg call, which fills all the markers in a single pass. With
    // chained calls, a "%3" inside an earlier text would be taken for a marker.
    DebugSnapshot::log(QStringLiteral("[tableProbe] %1 range=%2 editing=%3 runs=%4\n")
                           .arg(DebugSnapshot::lineText(variant),
                                range ? cellText(range->anchor) + u'-' + cellText(range->focus) : QStringLiteral("nil"),
                                state && state->isEditing() ? QStringLiteral("true") : QStringLiteral("false"), runs));
}

} // namespace

// Places one deck "d" holding three 16:9 slides: s1 with two texts, s2 with three notes, and s3
// with an inner frame "f" that holds three shapes. Each container stands in the list before the
// entries that refer to its key. The first two slides carry speaker notes and the third has none.
void seedSlides(BoardModel& model)
{
    // The target frame is fixed to "f", so these shapes fit only a list that also defines that
    // key.
    const auto shape = [](const char* kind, const char* text) {
        return item("shape", textProps({{"shape", kind}, {"text", text}}), nullptr, "f");
    };
    JSONObject deck = textProps({{"title", "週次の報告"}});
    // Inserted separately as a JSON boolean, while the pairs given to textProps here are all text.
    deck.insert(QStringLiteral("deck"), JSONValue(true));
    createThroughTools(
        model,
        JSONArray{
            item("frame", deck, "d"),
            item("frame",
                 textProps({{"title", "今週の進み具合"}, {"slide", "16:9"}, {"notes", "最初に結論。来週の月曜に 5 人で試す。"}}),
                 "s1", "d"),
            item("text", textProps({{"text", "来週の月曜に、5 人で試します"}, {"size", "display"}}), nullptr, "s1"),
            item("text", textProps({{"text", "準備は 8 割まで。残りは募集の文面だけ"}, {"size", "heading"}}), nullptr, "s1"),
            item("frame", textProps({{"title", "決まったこと"}, {"slide", "16:9"}, {"notes", "三つだけ話す。質問は最後に。"}}),
                 "s2", "d"),
            item("note", textProps({{"text", "条件は 3 つ"}}), nullptr, "s2"),
            item("note", textProps({{"text", "一人 15 分"}}), nullptr, "s2"),
            item("note", textProps({{"text", "記録は自動で残す"}}), nullptr, "s2"),
            item("frame", textProps({{"title", "当日の流れ"}, {"slide", "16:9"}}), "s3", "d"),
            item("frame", textProps({{"title", "流れ"}}), "f", "s3"),
            shape("ellipse", "受付"),
            shape("rounded", "説明"),
            shape("rounded", "試す"),
        });
    frameDecks(model, 80);
}

// Places a deck frame with no slides in it. `dark` picks both the title and the "theme" value, so
// a light and a dark deck can be told apart on one board.
void seedHTMLDeck(BoardModel& model, bool dark)
{
    JSONObject deck = dark ? textProps({{"title", "暗い資料"}, {"theme", "dark"}}) : textProps({{"title", "明るい資料"}, {"theme", "light"}});
    deck.insert(QStringLiteral("deck"), JSONValue(true));
    createThroughTools(model, JSONArray{item("frame", deck, "d")});
    frameDecks(model, 60);
}

// Adds a table and then works it through simulated mouse clicks in timed steps. "partial"
// double-clicks one cell and formats a single character of its text. Other variants format and
// fill a range of cells, and "big" does so after zooming in. `windowTitle` matters only to
// "partial", as a second way to find the focused editor.
void tableProbe(BoardModel& model, const QString& variant, const QString& windowTitle)
{
    // Row 0 is the header and the columns count from 0, so "映る" sits at (1,3) and (3,3).
    // tableResult reads the first of these by its fixed position, so moving it changes what the
    // log reports.
    const TableMetrics::Rows rows{
        {"工程", "担当", "時刻", "メモ"},
        {"到着", "地上係", "0", "映る"},
        {"給油", "燃料", "+12", "—"},
        {"搭乗", "客室", "−20", "映る"},
        {"出発", "管制", "−5", "—"},
    };
    JSONObject props{{QStringLiteral("cells"), TableMetrics::encode(rows)}, {QStringLiteral("header"), JSONValue("row")}};
    const std::optional<QUuid> added =
        addNode(model, NodeKind::table, TableMetrics::normalized(props), Rect(360, 260, 10, 10), false);
    // Nothing is scheduled or logged when the table could not be added.
    if (!added)
        return;
    const QUuid id = *added;
    if (CanvasInteraction* interaction = model.interaction())
        interaction->endEditing();
    model.select(QList<QUuid>{id});
    // The zoom is set before the clicks are made. They still land on their cells, since `click`
    // converts each point with the viewport in force at that moment.
    if (variant == u"big") {
        CanvasViewport viewport = model.viewport();
        viewport.zoomTo(2.6, Point{600, 420});
        model.setViewport(viewport);
    }

    // The timed steps outlive this call, so they hold a QPointer, which turns null if the model is
    // destroyed in the meantime, instead of the reference.
    QPointer<BoardModel> guard = &model;
    // Middle of a cell in board coordinates, worked out afresh on each call from the frame
    // currently displayed, not from the 10 by 10 rectangle given to addNode. With a frame starting
    // at (360,260), a cell centred at (60,15) inside the table gives (420,275). It gives the zero
    // point if the table is gone. The caller must have checked `guard` first.
    const auto centre = [guard, id](qint64 row, qint64 column) {
        const NodeState* state = guard->state(id);
        const BoardNode* table = guard->board().node(id);
        if (!state || !table)
            return Point{};
        const Rect frame = state->displayFrame();
        const Rect cell = TableMetrics::rect(row, column, table->props, frame.width());
        return Point{frame.minX() + cell.midX(), frame.minY() + cell.midY()};
    };
    // Press and release fall on the same point, so the gesture is a click and not a drag. `at` is
    // in board coordinates and the screen point is derived from it. `count` is 2 for a double
    // click. The caller must have checked that the model and its interaction exist.
    const auto click = [guard](Point at, int count, bool shift) {
        CanvasInteraction* interaction = guard->interaction();
        const Point screen = guard->viewport().toScreen(at);
        interaction->mouseDown(screen, at, count, shift, false);
        interaction->mouseUp(screen, at, shift);
    };
    // The rest needs the table's state and the board's interaction, so it runs 600 ms later. If
    // either is still absent then, the probe ends without a result line.
    HarnessTasks::after(600, [guard, id, variant, windowTitle, centre, click] {
        if (!guard || !guard->state(id) || !guard->interaction())
            return;
        BoardModel& board = *guard;
        // A click on (1,1) and a shift click on (3,2) span rows 1 to 3 and columns 1 to 2, six
        // cells. The cell whose runs tableResult prints, (1,3), lies outside that span.
        if (variant != u"partial") {
            click(centre(1, 1), 1, false);
            click(centre(3, 2), 1, true);
            // Only the font is set, so the face carries no size, weight or color.
            TextFace rounded;
            rounded.font = BoardFont::rounded;
            formatTableText(board, id, rounded);
            if (tableRange(board, id))
                fillTableCells(board, id, QStringLiteral("yellow"));
            // Column 0 is outside the clicked span, so hover and selection show on different
            // cells.
            board.interaction()->hover(centre(2, 0));
            tableResult(board, id, variant);
            return;
        }
        // This face sets no attribute and is applied before the double click, so no cell has been
        // opened by the probe yet.
        formatTableText(board, id, TextFace());
        click(centre(1, 3), 2, false);
        // A second wait, for the double click to open the cell's editor. The model is checked
        // again because it may have gone during these 700 ms.
        HarnessTasks::after(700, [guard, id, variant, windowTitle, centre] {
            if (!guard)
                return;
            BoardModel& board = *guard;
            // There may be no active window, for instance while another application is in front.
            // The window found by title then serves instead: Qt's focusWidget() on a window names
            // the child that would get the keyboard even while the window is inactive.
            QWidget* responder = QApplication::activeWindow() ? QApplication::activeWindow()->focusWidget() : nullptr;
            if (!responder && board.state(id)) {
                if (QWidget* window = windowTitled(windowTitle))
                    responder = window->focusWidget();
            }
            const NodeState* state = board.state(id);
            // Logged before the formatting is tried, so the log shows which widget had the focus
            // even when it is not a text editor.
            DebugSnapshot::log(QStringLiteral("[tableProbe] responder=%1 editors=%2\n")
                                   .arg(responder ? QString::fromLatin1(responder->metaObject()->className())
                                                  : QStringLiteral("nil"))
                                   .arg(state ? state->textFormatters().size() : 0));
            // Selects only the first character, "映" of "映る", by leaving the anchor at 0 and moving
            // the position to 1. The face is thus applied while part of the cell's text is
            // selected. With another kind of widget the formatting is skipped, but the result line
            // is still written.
            if (auto* text = qobject_cast<QTextEdit*>(responder)) {
                QTextCursor cursor = text->textCursor();
                cursor.setPosition(0);
                cursor.setPosition(1, QTextCursor::KeepAnchor);
                // textCursor() returns a copy, so the selection reaches the editor only through
                // this call.
                text->setTextCursor(cursor);
                TextFace face;
                face.size = 20;
                face.bold = true;
                face.color = QStringLiteral("red");
                face.font = BoardFont::serif;
                formatTableText(board, id, face);
            }
            if (board.interaction())
                board.interaction()->hover(centre(1, 3));
            tableResult(board, id, variant);
        });
    });
}

// Places a finished numbered list as a reference and, to its left, an empty text that is filled by
// simulated typing. Three timed stages follow: find the editor, feed it one key at a time, then
// log the stored "list" value and the draft.
void listProbe(BoardModel& model, const QString& windowTitle)
{
    // The nesting is written as leading tabs: one before "担当" and "期日", two before "来週の月曜".
    JSONObject reference = textProps({{"text", "決めること\n\t担当\n\t期日\n\t\t来週の月曜\n確かめること"}, {"list", "number"}, {"sizing", "auto"}});
    (void)addNode(model, NodeKind::text, reference, Rect(700, 260, 10, 10), false);
    // Ends any edit in progress before the empty text is added, as the next stage looks for that
    // text's editor.
    if (CanvasInteraction* interaction = model.interaction())
        interaction->endEditing();
    const std::optional<QUuid> added =
        addNode(model, NodeKind::text, textProps({{"text", ""}, {"sizing", "auto"}}), Rect(320, 260, 10, 10), true);
    if (!added)
        return;
    const QUuid id = *added;
    QPointer<BoardModel> guard = &model;
    HarnessTasks::after(700, [guard, id, windowTitle] {
        QWidget* window = windowTitled(windowTitle);
        // The focused widget is tried first. If the focus is elsewhere, a search through all the
        // window's descendants takes over, and that can return the editor of another list.
        ListTextView* editor = window ? qobject_cast<ListTextView*>(window->focusWidget()) : nullptr;
        if (window && !editor)
            editor = window->findChild<ListTextView*>();
        // Logs that there is no field to write in and stops, so no [listProbe] result line
        // follows.
        if (!editor) {
            DebugSnapshot::log(QStringLiteral("[listProbe] 書く欄が無い\n"));
            return;
        }
        // "- " comes first, then an item; Tab goes one level deeper for "牛乳" and "卵", and again
        // for "Lサイズ"; two "⇤", each standing for Backtab, come back out for "持ち物". The list is
        // static because the typing callback uses it without capturing it, long after this
        // function has returned.
        static const QStringList keys{"-", " ", "買うもの", "\n", "\t", "牛乳", "\n", "卵",
                                      "\n", "\t", "Lサイズ", "\n", "⇤", "⇤", "持ち物"};
        QPointer<ListTextView> target = editor;
        HarnessTasks::repeat(int(keys.size()), 0, 60, [target](int i) {
            // The editor can be destroyed between two keys, and the remaining steps then do
            // nothing.
            if (!target)
                return;
            const QString& key = keys[i];
            // Return, Tab and Backtab go in as real key events, so the editor's own key handling
            // runs. sendEvent delivers directly and returns when done, which is why the event can
            // live on the stack. Other entries are inserted through a copy of the text cursor,
            // which edits the same document and produces no key event.
            const auto press = [&](int code, const QString& text) {
                QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier, text);
                QApplication::sendEvent(target, &down);
            };
            if (key == u"\n")
                press(Qt::Key_Return, QStringLiteral("\r"));
            else if (key == u"\t")
                press(Qt::Key_Tab, QStringLiteral("\t"));
            else if (key == u"⇤")
                press(Qt::Key_Backtab, QString());
            else
                target->textCursor().insertText(key);
        });
        // 15 keys at 60 ms make 900 ms, and 300 more give 1200 ms, so the log comes after the last
        // key. The probe does not end the edit itself, which is why the text is read from the
        // state's draft. A missing value is logged as "-".
        HarnessTasks::after(int(keys.size()) * 60 + 300, [guard, id] {
            const BoardNode* node = guard ? guard->board().node(id) : nullptr;
            const JSONValue* list = node ? node->props.find(u"list") : nullptr;
            const NodeState* state = guard ? guard->state(id) : nullptr;
            const std::optional<QString> draft = state ? state->draft() : std::nullopt;
            DebugSnapshot::log(QStringLiteral("[listProbe] list=%1 draft=%2\n")
                                   .arg(list && list->isString() ? list->string() : QStringLiteral("-"),
                                        draft ? DebugSnapshot::quotedText(*draft) : QStringLiteral("-")));
        });
    });
}

// Draws four shapes, with "受付" on the left, two in the middle at different heights and "終了" on the
// right, joined by four edges. These cover flow and relation, with and without a label, and with
// the route left unset or set to orthogonal.
void edgeProbe(BoardModel& model)
{
    const Author author = Author::human(QStringLiteral("確かめ"));
    const auto shape = [&](double x, double y, const char* text) {
        return probeNode(NodeKind::shape, Rect(x, y, 140, 72), std::nullopt, textProps({{"shape", "rounded"}, {"text", text}}),
                         author);
    };
    // The nodes are built here but not yet on the board. They already carry their ids, so the
    // edges can refer to them, and in the single act below the create commands come before the
    // connects.
    const BoardNode a = shape(300, 300, "受付"), b = shape(620, 200, "確認"), c = shape(620, 460, "案内"),
                    d = shape(940, 300, "終了");
    // An absent label or route is passed on as absent, so the edge carries no value for it.
    const auto edge = [&](const BoardNode& from, const BoardNode& to, EdgeKind kind, std::optional<QString> label,
                          std::optional<EdgeRouteStyle> route) {
        BoardEdge out;
        out.id = QUuid::createUuid();
        out.from = from.id;
        out.to = to.id;
        out.kind = kind;
        out.label = std::move(label);
        out.author = author;
        out.route = route;
        return BoardCommand::connect(out);
    };
    (void)model.act({BoardCommand::create(a), BoardCommand::create(b), BoardCommand::create(c), BoardCommand::create(d),
                     edge(a, b, EdgeKind::flow, std::nullopt, std::nullopt),
                     edge(a, c, EdgeKind::flow, QStringLiteral("いいえ"), EdgeRouteStyle::orthogonal),
                     edge(b, d, EdgeKind::flow, std::nullopt, EdgeRouteStyle::orthogonal),
                     edge(c, d, EdgeKind::relation, std::nullopt, std::nullopt)},
                    QStringLiteral("線"));
    model.select(QList<QUuid>{});
}

// "sql" builds the entities from a parsed schema and returns at once. Any other variant places
// three entities and two relations by hand, then acts on the "users" entity or one relation a
// second later.
void erProbe(BoardModel& model, const QString& variant)
{
    // The schema has six foreign keys. Among them are a table that refers to itself
    // (users.manager_id) and two references between the same pair of tables (posts.author_id and
    // posts.editor_id). Three of the six columns are "not null" and three are not.
    if (variant == u"sql") {
        static const char* const sql =
            "create table teams (id bigint primary key, name text not null);\n"
            "create table users (id uuid primary key, email text not null, team_id bigint references teams(id), "
            "manager_id uuid references users(id));\n"
            "create table posts (id uuid primary key, author_id uuid not null references users(id), editor_id uuid "
            "references users(id), title text, published_at timestamptz);\n"
            "create table comments (id uuid primary key, post_id uuid not null references posts(id), user_id uuid not "
            "null references users(id), body text not null);";
        // SQL that does not parse adds no entities, and the selection is cleared all the same.
        if (const std::optional<ERSchema::Parsed> schema = ERSchema::parseSQL(QString::fromUtf8(sql)))
            addSchema(model, *schema, Point{700, 420});
        model.select(QList<QUuid>{});
        return;
    }
    using Key = EntityColumn::Key;
    const Author author = Author::human(QStringLiteral("Vey"));
    // Sized by the edit, which measures every entity it creates from its title and columns.
    const auto entity = [&](const char* title, const QList<EntityColumn>& columns, Point origin) {
        JSONObject props{{QStringLiteral("title"), JSONValue(title)},
                         {QStringLiteral("columns"), EntityMetrics::encode(columns)}};
        return probeNode(NodeKind::entity, Rect(origin.x, origin.y, 0, 0), std::nullopt, std::move(props), author);
    };
    const BoardNode users = entity("users",
                                   {{"id", "uuid", Key::pk, false},
                                    {"email", "text", std::nullopt, false},
                                    {"name", "text", std::nullopt, false},
                                    {"team_id", "uuid", Key::fk, true}},
                                   Point{360, 260});
    const BoardNode posts = entity("posts",
                                   {{"id", "uuid", Key::pk, false},
                                    {"author_id", "uuid", Key::fk, false},
                                    {"title", "text", std::nullopt, false},
                                    {"published_at", "timestamptz", std::nullopt, true}},
                                   Point{760, 200});
    const BoardNode teams =
        entity("teams", {{"id", "uuid", Key::pk, false}, {"name", "text", std::nullopt, false}}, Point{40, 420});
    // Joins two entities by column name. The names must match the columns given above, since this
    // helper does not check them.
    const auto rel = [&](const BoardNode& from, const char* fromColumn, const BoardNode& to, const char* toColumn,
                         Cardinality fromEnd, Cardinality toEnd) {
        BoardEdge out;
        out.id = QUuid::createUuid();
        out.from = from.id;
        out.to = to.id;
        out.kind = EdgeKind::relation;
        out.author = author;
        out.fromColumn = QString::fromUtf8(fromColumn);
        out.toColumn = QString::fromUtf8(toColumn);
        out.fromEnd = fromEnd;
        out.toEnd = toEnd;
        return out;
    };
    // A post's author_id points at exactly one user, while a user may have any number of posts.
    // The next relation ends in zeroOrOne instead: team_id is the column flagged true above, where
    // author_id is flagged false.
    const BoardEdge written = rel(posts, "author_id", users, "id", Cardinality::zeroOrMany, Cardinality::one);
    const BoardEdge team = rel(users, "team_id", teams, "id", Cardinality::zeroOrMany, Cardinality::zeroOrOne);
    (void)model.act({BoardCommand::create(users), BoardCommand::create(posts), BoardCommand::create(teams),
                     BoardCommand::connect(written), BoardCommand::connect(team)},
                    QStringLiteral("置く"));
    model.select(QList<QUuid>{});
    // The local `users` still has the 0 by 0 size it was built with, so the frame is read back
    // from the board after the edit. If the node is not there, its size is measured from its props
    // instead.
    const BoardNode* placed = model.board().node(users.id);
    const Rect frame = placed ? placed->frame : Rect(users.frame.origin, EntityMetrics::size(users.props));

    QPointer<BoardModel> guard = &model;
    // The ids and the frame are copied into the callback because the local nodes and edges are
    // gone when it runs. The frame is the one measured right after the edit, so a move during that
    // second is not followed.
    HarnessTasks::after(1000, [guard, variant, id = users.id, frame, edge = written.id] {
        if (!guard)
            return;
        BoardModel& board = *guard;
        if (variant == u"edit") {
            beginEntityEditing(board, id, 1, false);
        } else if (variant == u"type") {
            // Starts as "edit" does, then sends one tab step to the open entity editor.
            beginEntityEditing(board, id, 1, false);
            entityTab(board, id, false);
        } else if (variant == u"insert") {
            beginEntityEditing(board, id, 2, true);
        } else if (variant == u"edge") {
            board.selectEdge(edge);
        } else {
            // An unknown or empty variant ends up here: the entity is selected and the pointer
            // rests at its middle, 13 below the title strip, over the columns.
            board.select(QList<QUuid>{id});
            if (board.interaction())
                board.interaction()->hover(Point{frame.midX(), frame.minY() + EntityMetrics::titleHeight + 13});
        }
    });
}

// Expands the card preset into ordinary nodes, creates them in one act, then retires the presets
// and puts the converted board in place.
void cardProbe(BoardModel& model)
{
    const Author author = probeAgent();
    // The three items are separated by "|" and the two paths by a line break, within single text
    // values.
    const JSONObject props = Preset::normalized(textProps({{"title", "決済"},
                                                        {"subtitle", "カードの請求と返金の窓口"},
                                                        {"items", "請求を作る|返金する|台帳に書く"},
                                                        {"path", "Sources/Pay\nSources/Ledger"}}));
    QList<BoardCommand> commands;
    for (const BoardNode& node : Preset::card().expand(props, Point{360, 280}, author, QUuid::createUuid()))
        commands.append(BoardCommand::create(node));
    (void)model.act(commands, QStringLiteral("前のカード"));
    // Every preset part on the board is retired, and the card cannot be undone back into one.
    Board retired = model.board();
    (void)retirePresets(retired);
    // The retirement was done on a copy, so the model goes from the old board to the converted one
    // in a single replacement, without passing through act.
    model.replaceForCheck(retired);
}

// Places a swimlane frame and, 540 further down, a timeline frame, with two notes in each. The
// notes carry no position: they name their lane and step, or their point in time.
void bandProbe(BoardModel& model)
{
    // The frames get explicit coordinates, and their keys "s" and "t" are what the notes use as
    // parent.
    const auto placed = [](const char* key, double x, double y, JSONObject props) {
        JSONObject out = item("frame", std::move(props), key);
        out.insert(QStringLiteral("x"), JSONValue(x));
        out.insert(QStringLiteral("y"), JSONValue(y));
        return out;
    };
    // Names the container through "parent", where `item` with `inside` would write a placement.
    // The lane, step and when values repeat the frame's own texts exactly. "見る", for instance,
    // belongs to lane "窓口" at step "確かめる", and no note is given for "返す" or "5 月".
    const auto in = [](const char* parent, JSONObject props) {
        JSONObject out = item("note", std::move(props));
        out.insert(QStringLiteral("parent"), JSONValue(parent));
        return out;
    };
    createThroughTools(
        model,
        JSONArray{
            placed("s", 120, 160,
                   textProps({{"title", "申し込み"}, {"mode", "swimlane"}, {"lanes", "利用者|窓口"}, {"steps", "申し込む|確かめる|返す"}})),
            in("s", textProps({{"text", "書く"}, {"lane", "利用者"}, {"step", "申し込む"}})),
            in("s", textProps({{"text", "見る"}, {"lane", "窓口"}, {"step", "確かめる"}})),
            placed("t", 120, 700, textProps({{"title", "予定"}, {"mode", "timeline"}, {"points", "4 月|5 月|6 月"}})),
            in("t", textProps({{"text", "始める"}, {"when", "4 月"}})),
            in("t", textProps({{"text", "試す"}, {"when", "6 月"}})),
        });
    model.select(QList<QUuid>{});
}

} // namespace wexly::VisualProbe
