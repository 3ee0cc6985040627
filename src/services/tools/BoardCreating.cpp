// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"
#include "domain/content/AskSizes.h"
#include "domain/content/BoardText.h"
#include "domain/content/NoteMetrics.h"
#include "domain/core/Uuid.h"
#include "domain/geometry/NodePlacement.h"
#include "domain/geometry/ShapeReport.h"
#include "domain/layout/BoardBand.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/presets/Preset.h"
#include "domain/session/SessionText.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/DeckStyle.h"
#include "domain/slides/SlideChecks.h"
#include "domain/slides/SlideSize.h"
#include "domain/slides/Slides.h"
#include "domain/table/TableMetrics.h"
#include "domain/table/TableSizing.h"
#include "domain/tools/GrowingFrames.h"
#include "domain/toolcommands/ToolCommands.h"
#include "services/tools/BoardEditing.h"
#include "services/tools/BoardToolHost.h"

#include <algorithm>
#include <cmath>

namespace wexly::BoardTools {

namespace {

// Sets the second member to true, where the successful returns of `create` pass false, and carries
// neither action rows nor an activity id.
Outcome refusal(QString text) { return Outcome{std::move(text), true, {}, std::nullopt, std::nullopt}; }

QString joined(const QStringList& names) { return names.join(QStringLiteral(" / ")); }

// Null stands for no string under the key; the callers test for it before they read the text.
const QString* stringAt(const JSONObject& object, QStringView key) { return object.findString(key); }

// A missing value and one of another type both count as false, so the string "true" or the number
// 1 switches nothing on.
bool isTrue(const JSONValue* value) { return value && value->isBool() && value->boolean(); }

double nearest(double value) { return double(rounded(value)); }

// Everything one call keeps while it places its items.
struct Creation {
    const Author& author;
    Point centre;
    Board planned; // nodes measured and their frames laid out, as they will be
    Board raw;     // nodes as built, for order among siblings
    // Collected in the order they must run: a parent's create comes before those of its children.
    // Nothing reaches the host until `create` hands the whole list to `applyEdit`, so a refusal
    // halfway leaves the board as it was.
    QList<BoardCommand> commands;
    // The new nodes with the item's key, in order of creation. A deck made on the way for a slide
    // is in here too, without a key.
    QList<std::pair<std::optional<QString>, BoardNode>> placed;
    // The caller's own names for items of this call, so that later items and the edges can refer
    // to nodes whose ids did not exist when the call was written. A key used twice stands for the
    // later node.
    QHash<QString, QUuid> keys;
    QStringList notes;
    IdMap<QString> growNotes;
    // The parent of the last slide placed, where further slides without a parent go.
    std::optional<QUuid> currentDeck;
    // Nodes whose x and y were both given and used; `separateFrames` leaves these frames where the
    // caller put them.
    IdSet positioned;
    // Frames created without w and h that are neither deck nor slide, handed to `growingFrames`
    // each time it runs.
    IdSet hugging;
    // The last node put into each slot of an ordered frame, under the parent's id, "#" and the
    // slot's number.
    QHash<QString, QUuid> slotMap;
    // Where each node was created, which can differ from its place in `planned` once a layout
    // there has moved it.
    IdMap<Point> createdCorners;
    // Every node of `planned` while it only grows at its end; dropped when a layout moves
    // what is there, and built again at the next free spot.
    std::optional<NodePlacement::SpotObstacles> spots;

    // Both boards must learn of a node before the next item is handled, since parents are looked
    // up in `planned` and siblings are ordered in `raw`. The list in `raw` grows here, so pointers
    // into it must not be kept across this call.
    void plan(const BoardNode& node)
    {
        applyOneForPlanning(planned, node);
        raw.nodes.append(node);
        if (node.parent)
            spots.reset();
    }
    // Free room at the end of the board for a node of the size.
    Point atEnd(Size size, bool labelAbove)
    {
        if (!spots)
            spots.emplace();
        // Adds only the nodes not yet counted: with 40 obstacles and 42 nodes, those at 40 and 41.
        // This holds only while the list's earlier nodes stay as they were, which is why `plan`
        // drops the obstacles when a node has a parent.
        for (qsizetype i = spots->count(); i < planned.nodes.size(); ++i)
            spots->add(planned.nodes[i]);
        return placeAtEnd(*spots, size, centre, labelAbove);
    }
    // Keys of this call win over ids of nodes; empty when the text is neither.
    std::optional<QUuid> resolve(const QString& text) const
    {
        if (const auto it = keys.constFind(text); it != keys.cend())
            return *it;
        return fullID(text);
    }
};

BoardNode newNode(NodeKind kind, Rect frame, std::optional<QUuid> parent, JSONObject props, const Author& author)
{
    BoardNode node;
    node.id = newUuid();
    node.kind = kind;
    node.frame = frame;
    node.parent = parent;
    node.props = std::move(props);
    node.author = author;
    node.createdAt = Date::now();
    // Copied rather than read from the clock again, so that a new node has two equal times.
    node.updatedAt = node.createdAt;
    return node;
}

// The frame checks of an item; the props come back changed, or the refusal.
std::optional<QString> frameProps(JSONObject& props)
{
    // Brings `mode` and `layout` into agreement before either is judged. A given mode overwrites
    // the layout; a layout is looked at only when there is no mode, and fills one in where the
    // layout has a matching mode.
    std::optional<BoardMode> chosen;
    if (const QString* modeText = stringAt(props, u"mode")) {
        BoardMode mode{};
        if (!fromString(*modeText, mode)) {
            QStringList names;
            for (BoardMode frameMode : frameModes())
                names.append(toString(frameMode));
            return QStringLiteral("mode が不正です（") + joined(names) + QStringLiteral("）");
        }
        chosen = mode;
        props.insert(QStringLiteral("layout"), JSONValue(toString(layout(mode))));
    } else if (const QString* layoutText = stringAt(props, u"layout")) {
        FrameLayout given{};
        if (fromString(*layoutText, given))
            if (const std::optional<BoardMode> mode = boardMode(given)) {
                chosen = mode;
                props.insert(QStringLiteral("mode"), JSONValue(toString(*mode)));
            }
    }
    // Tree has its own message; every other mode that is no frame mode gets the flow chart's, so a
    // new mode of that sort would need a branch of its own here.
    if (chosen && !isFrameMode(*chosen)) {
        if (*chosen == BoardMode::tree)
            return QStringLiteral("ツリーはフレームのモードではありません。根と子を置き、connect_nodes の hierarchy でつなぎ、"
                                  "arrange_nodes の tree で並べます");
        return QStringLiteral("フローチャートはフレームのモードではありません。図形を置き、connect_nodes の flow でつなぎ、"
                              "arrange_nodes の flow で並べます");
    }
    // A deck's own layout replaces whatever the item gave.
    const bool deck = isTrue(props.find(u"deck"));
    // Read again because the mode may have written it above: a mode whose layout is one of these
    // five is turned away too. A layout that cannot be read passes this check.
    if (const QString* layoutText = stringAt(props, u"layout"); layoutText && !deck) {
        FrameLayout given{};
        if (fromString(*layoutText, given) && given != FrameLayout::free &&
            (given == FrameLayout::grid || given == FrameLayout::column || given == FrameLayout::row ||
             given == FrameLayout::flow || given == FrameLayout::columns))
            return QStringLiteral("フレームに layout（") + *layoutText +
                   QStringLiteral("）は付けられません。中の物は x・y で置き、並べるときは arrange_nodes を使います");
    }
    if (!props.contains(u"layout"))
        props.insert(QStringLiteral("layout"), JSONValue("free"));
    // The test for `mode` also catches one filled in above from the item's layout, so a deck with
    // such a layout is refused although the item named no mode.
    if (deck) {
        if (props.contains(u"mode") || props.contains(u"slide"))
            return QStringLiteral("資料（deck）に mode・slide は付けられません。スライドは parent に資料を渡して置きます");
        const QString* title = stringAt(props, u"title");
        // The deck's values are laid over the item's props: a key in both takes the deck's value,
        // and the item's other keys stay.
        const JSONObject deckValues = Slides::deckProps(title ? *title : QString());
        for (const auto& [key, value] : deckValues.members())
            props.insert(key, value);
    }
    return std::nullopt;
}

// Runs after `frameProps`, which has already refused a deck that is also a slide, so at most one
// of the two halves has work to do. `slide` is filled only for a known size, and the caller then
// uses it as the sign that the item is a slide.
std::optional<QString> deckAndSlide(JSONObject& props, std::optional<SlideSize>& slide)
{
    if (isTrue(props.find(u"deck"))) {
        if (const QString* theme = stringAt(props, u"theme"); theme && !deckThemeFromString(*theme))
            return QStringLiteral("theme は light / dark です");
        if (const QString* accent = stringAt(props, u"accent"); accent && !deckAccentFromString(*accent)) {
            QStringList names;
            for (DeckAccent known : allDeckAccents())
                names.append(toString(known));
            return QStringLiteral("accent は ") + joined(names) + QStringLiteral(" です");
        }
    }
    if (const QString* size = stringAt(props, u"slide")) {
        slide = slideSizeFromString(*size);
        if (!slide) {
            QStringList names;
            for (SlideSize known : allSlideSizes())
                names.append(toString(known));
            return QStringLiteral("slide が不正です（") + joined(names) + QStringLiteral("）");
        }
        // This too can be a mode that `frameProps` derived from the item's layout.
        if (props.contains(u"mode"))
            return QStringLiteral("スライドに mode は付けられません。モードのフレームは parent にスライドを渡して置きます");
        // A slide's own rules replace what the item gave: fixed sizing, a surface and the free
        // layout, without `align` or `slideIndex`. Only the padding is the caller's to choose,
        // with 40 when left out.
        props.insert(QStringLiteral("sizing"), JSONValue("fixed"));
        props.insert(QStringLiteral("surface"), JSONValue(true));
        if (!props.contains(u"padding"))
            props.insert(QStringLiteral("padding"), JSONValue(40));
        props.insert(QStringLiteral("layout"), JSONValue("free"));
        props.remove(u"align");
        props.remove(u"slideIndex");
    }
    return std::nullopt;
}

// The deck a slide without a parent goes into: the call's, the board's last, or a new one.
QUuid deckFor(Creation& c, Size slideSize)
{
    // Keeps a run of slides without parents together, even when the first of them went into a deck
    // that is not the board's last.
    if (c.currentDeck)
        return *c.currentDeck;
    const QList<BoardNode> decks = wexly::decks(c.planned);
    if (!decks.isEmpty())
        return decks.last().id;
    const QString title = SessionText::localized("資料 %lld", {QString::number(decks.size() + 1)});
    // 64 more than the slide in each direction: a slide of 960 by 540 starts a deck of 1024 by
    // 604.
    const Size size{slideSize.width + 64, slideSize.height + 64};
    const Point corner = c.atEnd(size, true);
    BoardNode deck = newNode(NodeKind::frame, Rect(corner, size), std::nullopt, Slides::deckProps(title), c.author);
    c.commands.append(BoardCommand::create(deck));
    c.placed.append({std::nullopt, deck});
    c.createdCorners.insert(deck.id, corner);
    // Has to happen before the id is returned, because `createItem` looks the deck up in `planned`
    // at once and refuses a parent it cannot find.
    c.plan(deck);
    return deck.id;
}

// The corner of an item placed automatically in its parent frame.
Point automaticCorner(Creation& c, const BoardNode& node, const BoardNode& parent, std::optional<qint64> index,
                      std::optional<QString>& slotKey)
{
    if (isBand(parent)) {
        const bool swimlane = mode(parent) == BoardMode::swimlane;
        const QString* laneText = swimlane ? stringAt(node.props, u"lane") : nullptr;
        // In a swimlane the column comes from `step`; in the other bands it comes from `when`, and
        // `lane` is not read.
        const QString* stepText = stringAt(node.props, swimlane ? u"step" : u"when");
        const std::optional<QString> lane = laneText ? std::optional<QString>(laneText->trimmed()) : std::nullopt;
        const std::optional<QString> step = stepText ? std::optional<QString>(stepText->trimmed()) : std::nullopt;
        JSONObject extended;
        // Adds a name the band does not have yet to one of its lists, which are stored as one
        // string with bars: "a|b" and a new "c" become "a|b|c". Missing, empty and known names
        // change nothing, so two items with the same new step add it once.
        const auto extend = [&](const QString& list, const std::optional<QString>& value) {
            QStringList names = parent.names(list);
            if (!value || value->isEmpty() || names.contains(*value))
                return;
            names.append(*value);
            extended.insert(list, JSONValue(names.join(u'|')));
        };
        extend(swimlane ? QStringLiteral("steps") : QStringLiteral("points"), step);
        if (swimlane)
            extend(QStringLiteral("lanes"), lane);
        // The band's update goes ahead of the node's create in the commands. Both working boards
        // get the same props straight away, so that the spot below and the next item see the new
        // lane or column.
        if (!extended.isEmpty()) {
            c.commands.append(BoardCommand::update(parent.id, extended));
            for (Board* board : {&c.planned, &c.raw})
                if (const std::optional<qsizetype> at = board->index(parent.id))
                    for (const auto& [key, value] : extended.members())
                        board->nodes[*at].props.insert(key, value);
        }
        // Read afresh, since `parent` is a copy taken before the lists were extended.
        const BoardNode* band = c.planned.node(parent.id);
        return bandSpot(c.planned, band ? *band : parent, lane, step, node.frame.size, LayoutEngine::hasLabel(node), {});
    }
    const FrameLayout layout = parent.layout();
    if (layout == FrameLayout::tree) {
        IdSet pointed;
        // These are the board's edges from before the call, as the call's own are built after all
        // items. Nodes created by this call therefore count as roots here, and the new node
        // follows the last root in reading order.
        for (const BoardEdge& edge : c.raw.edges)
            if (edge.kind == EdgeKind::hierarchy)
                pointed.insert(edge.to);
        QList<BoardNode> roots = c.raw.children(parent.id);
        roots.removeIf([&](const BoardNode& child) { return pointed.contains(child.id); });
        std::stable_sort(roots.begin(), roots.end(), LayoutEngine::readingOrder);
        if (!roots.isEmpty())
            return slotAfter(roots.last());
        return {parent.frame.minX() + 20, parent.frame.minY() + 20};
    }
    if (layout != FrameLayout::free) {
        QList<BoardNode> children = c.raw.children(parent.id);
        std::stable_sort(children.begin(), children.end(), LayoutEngine::readingOrder);
        const qint64 count = children.size();
        // Without an index the node goes to the end, and one out of range is brought to the
        // nearest end: among three children, 7 becomes 3 and -2 becomes 0.
        const qint64 k = std::clamp<qint64>(index.value_or(count), 0, count);
        slotKey = uuidString(parent.id) + u'#' + QString::number(k);
        // Items given the same index keep the order of the call. With children A and B, and X then
        // Y both at index 1, X goes after A; Y finds X in the slot and goes after X instead of
        // after A.
        if (const auto it = c.slotMap.constFind(*slotKey); it != c.slotMap.cend())
            if (const BoardNode* last = c.raw.node(*it))
                return slotAfter(*last);
        if (k >= 1)
            return slotAfter(children[k - 1]);
        // Slot 0 in front of existing children: one point to the left of the first and level with
        // its top.
        if (!children.isEmpty())
            return {children.first().frame.minX() - 1, children.first().frame.minY()};
        return {parent.frame.minX() + 20, parent.frame.minY() + 20};
    }
    // An index in a frame without an order is no reason to refuse: the node is placed all the same
    // and the note tells the caller that the index was dropped.
    if (index)
        c.notes.append(QStringLiteral("「") + c.planned.displayName(parent.id) +
                       QStringLiteral("」は中の順を持たないので index は使わず、末尾に続けた。位置は x・y で渡せる"));
    // The continuing spot reads the last two children in reading order and otherwise only
    // bounds, so the two are found in one pass rather than by sorting every child.
    QList<BoardNode> children = c.planned.children(parent.id);
    if (children.size() > 2) {
        qsizetype last = 0, previous = -1;
        for (qsizetype i = 1; i < children.size(); ++i) {
            // On a tie the later child wins, as it would come last in a stable sort. For ranks 2,
            // 5, 3 the pass starts with 2 as last; 5 takes over and leaves 2 as previous; 3 is
            // below 5 but above 2 and becomes previous. The second child always sets `previous`,
            // so it is a valid index after the loop.
            if (!LayoutEngine::readingOrder(children[i], children[last])) {
                previous = last;
                last = i;
            } else if (previous < 0 || !LayoutEngine::readingOrder(children[i], children[previous])) {
                previous = i;
            }
        }
        // Copied out before the list shrinks; the higher index is removed first so that the lower
        // one still points at its child. The pair then goes back to the end in order.
        BoardNode lastNode = children[last], previousNode = children[previous];
        children.removeAt(std::max(last, previous));
        children.removeAt(std::min(last, previous));
        children.append(std::move(previousNode));
        children.append(std::move(lastNode));
    } else {
        std::stable_sort(children.begin(), children.end(), LayoutEngine::readingOrder);
    }
    return LayoutEngine::continuingSpot(children, parent, LayoutEngine::hasLabel(node));
}

// One item into the call's commands; the refusal that ends the call, if any.
std::optional<QString> createItem(Creation& c, const JSONValue& item)
{
    if (std::optional<QString> problem = coordinateProblem(item))
        return problem;
    const JSONValue* kindValue = item.find(u"kind");
    const QString kindText = kindValue && kindValue->isString() ? kindValue->string() : QString();
    if (kindText == u"box" || Preset::named(kindText))
        return QStringLiteral("kind ") + kindText +
               QStringLiteral(" はありません。まとまりはフレーム（surface: true で面、files でファイルを付ける）と文字（size・emphasis・list）で組みます");
    NodeKind kind{};
    if (!fromString(kindText, kind) || kind == NodeKind::box)
        return QStringLiteral("kind が不正です: ") + kindText;
    const ComponentDefinition entry = ComponentRegistry::definition(kind);
    const JSONValue* propsValue = item.find(u"props");
    JSONObject props = propsValue && propsValue->isObject() ? propsValue->object() : JSONObject();
    // An agent's question is shown as a comment unless the item says otherwise. This stands before
    // the check of required props, so the default can satisfy it.
    if (kind == NodeKind::question && c.author.isAgent() && !props.contains(u"display"))
        props.insert(QStringLiteral("display"), JSONValue("comment"));
    // Comes before the frame and size steps write props of their own, so what those fill in does
    // not make up for a prop the item left out.
    for (const PropDefinition& prop : entry.props)
        if (prop.required && !props.contains(prop.key))
            return entry.name + QStringLiteral(" に ") + prop.key + QStringLiteral(" がありません");
    if (kind == NodeKind::table) {
        const JSONValue* columns = props.find(u"columns");
        const JSONValue* rows = props.find(u"rows");
        // One list that is an array with something in it is enough; an empty array counts as
        // missing.
        const auto filled = [](const JSONValue* value) { return value && value->isArray() && !value->array().isEmpty(); };
        if (!filled(columns) && !filled(rows))
            return QStringLiteral("表に columns（見出しの行）か rows がありません");
    }
    if (kind == NodeKind::frame)
        if (std::optional<QString> problem = frameProps(props))
            return problem;
    if (props.contains(u"html") && !(kind == NodeKind::frame && props.contains(u"slide")))
        return QStringLiteral("html はスライド（slide を付けたフレーム）にだけ書けます");
    std::optional<SlideSize> slide;
    if (kind == NodeKind::frame)
        if (std::optional<QString> problem = deckAndSlide(props, slide))
            return problem;

    // Size.
    Size size = entry.defaultSize;
    const std::optional<double> w = number(item.find(u"w"));
    const std::optional<double> h = number(item.find(u"h"));
    const QString* textValue = stringAt(props, u"text");
    // A copy rather than the pointer, because props is changed several times below while the text
    // is still being measured.
    const QString text = textValue ? *textValue : QString();
    // Short text takes the width it needs, longer text wraps: 60 characters still get "auto", 61
    // get a width of 360. A given w or sizing leaves the choice to the caller.
    if (kind == NodeKind::text && !item.find(u"w") && !props.contains(u"sizing")) {
        if (!SessionText::hasMoreCharactersThan(text, 60))
            props.insert(QStringLiteral("sizing"), JSONValue("auto"));
        else
            size.width = 360;
    }
    if (kind == NodeKind::shape)
        if (const QString* icon = stringAt(props, u"icon")) {
            if (std::optional<QString> problem = iconProblem(*icon))
                return problem;
            size = ShapeMetrics::hasCaption(text, props) ? Size{120, 112} : Size{64, 64};
        }
    // A given width also fixes how the node is sized later. Text becomes "fixed" unless it is a
    // box, a frame does so only if it has no sizing, and a table has the total shared out over its
    // columns as whole numbers.
    if (w && *w > 0) {
        if (kind == NodeKind::text) {
            if (stringAt(props, u"sizing") == nullptr || *stringAt(props, u"sizing") != u"box")
                props.insert(QStringLiteral("sizing"), JSONValue("fixed"));
        } else if (kind == NodeKind::frame && !props.contains(u"sizing")) {
            props.insert(QStringLiteral("sizing"), JSONValue("fixed"));
        } else if (kind == NodeKind::table) {
            props = TableMetrics::normalized(props);
            JSONArray widths;
            for (double width : TableMetrics::widths(*w, props))
                widths.append(JSONValue(nearest(width)));
            props.insert(QStringLiteral("widths"), JSONValue(std::move(widths)));
        }
        size.width = *w;
    }
    // The fitted size replaces both sides, so a question's h has no effect; the width found so far
    // goes into the fitting.
    if (kind == NodeKind::question)
        size = Asks::fittedQuestionSize(props, size.width);
    if (slide) {
        // The height follows from the width and the slide's aspect, and h is ignored: at an aspect
        // of 16 to 9, a w of 800 gives 800 by 450.
        const double width = w ? *w : pointSize(*slide).width;
        size = {nearest(width), nearest(width / aspect(*slide))};
    }
    // The kinds left out here do not take a height from the item as it is; text has its own rule
    // below.
    if (h && *h > 0 && !slide && kind != NodeKind::text && kind != NodeKind::table && kind != NodeKind::question &&
        kind != NodeKind::action)
        size.height = *h;
    if (kind == NodeKind::text && h && *h > 0) {
        double measureWidth = size.width;
        if (const QString* sizing = stringAt(props, u"sizing"); sizing && *sizing == u"auto") {
            measureWidth = BoardText::autoSize(text, props).width;
            size.width = measureWidth;
        }
        // A height counts only when it is more than one point above what the text needs; then the
        // text becomes a box. With a fitted height of 48, an h of 49 is dropped and an h of 60 is
        // kept. Auto text is measured at its own width first, and that width becomes the node's.
        if (*h > BoardText::fittedHeight(text, props, measureWidth) + 1) {
            props.insert(QStringLiteral("sizing"), JSONValue("box"));
            size.height = *h;
        }
    }

    // Placement.
    const JSONValue empty{JSONObject{}};
    const JSONValue* placementValue = item.find(u"placement");
    const JSONValue& placement = placementValue && placementValue->isObject() ? *placementValue : empty;
    if (const JSONValue* type = placement.find(u"type");
        type && type->isString() && type->string() != u"in" && type->string() != u"in_frame")
        return QStringLiteral("placement（") + type->string() +
               QStringLiteral("）は使えません。位置は x・y、入れる先は parent、資料やモードの中の順は index で渡します");
    std::optional<QString> parentText;
    // The item's own `parent` goes before the reference in `placement`; likewise, the index in
    // `placement` is read only when the item has none.
    if (const JSONValue* given = item.find(u"parent"); given && given->isString())
        parentText = given->string();
    else if (const JSONValue* ref = placement.find(u"ref"); ref && ref->isString())
        parentText = ref->string();
    const std::optional<qint64> index =
        item.find(u"index") ? wholeNumber(item.find(u"index")) : wholeNumber(placement.find(u"index"));
    const std::optional<double> x = number(item.find(u"x"));
    const std::optional<double> y = number(item.find(u"y"));
    // Both coordinates are needed, as one alone leaves the placing automatic. A slide's are not
    // used: its place follows from its deck.
    const bool givenPosition = x && y && !slide;
    if (slide && !parentText)
        parentText = uuidString(deckFor(c, size));

    std::optional<QUuid> parentID;
    const BoardNode* parent = nullptr;
    if (parentText) {
        parentID = c.resolve(*parentText);
        parent = parentID ? c.planned.node(*parentID) : nullptr;
        if (!parent || parent->kind != NodeKind::frame)
            return QStringLiteral("parent がフレームではありません: ") + *parentText;
        if (c.planned.isPinned(*parentID))
            return QStringLiteral("このフレームは固定されています（人が固定した。中に足すと伸びるので触らない）");
        // Set for a parent the item named as well, so the next slide without one joins the same
        // deck.
        if (slide)
            c.currentDeck = *parentID;
    }

    // The origin is a placeholder: the automatic placing needs the node's size and props, and the
    // corner is filled in below.
    BoardNode node = newNode(kind, Rect(Point{}, size), parentID, props, c.author);
    std::optional<QString> slotKey;
    Point corner;
    if (givenPosition) {
        corner = {*x, *y};
        if (parent)
            if (const BoardNode* holder = wexly::slide(c.planned, parent->id)) {
                // Inside a slide x and y count from the slide's corner: with the slide at (500,
                // 300), a node at 40, 60 goes to (540, 360). For a slide of this call the corner
                // it was created at is used, as `planned` may have moved it since.
                const auto made = c.createdCorners.constFind(holder->id);
                const Point origin = made != c.createdCorners.cend() ? *made : holder->frame.origin;
                corner = {origin.x + *x, origin.y + *y};
            }
    } else if (!parent) {
        corner = c.atEnd(size, kind == NodeKind::frame);
    } else {
        const BoardNode parentCopy = *parent; // the lookups below may change the boards
        corner = automaticCorner(c, node, parentCopy, index, slotKey);
        c.spots.reset();
    }
    node.frame.origin = corner;

    if (givenPosition)
        c.positioned.insert(node.id);
    if (kind == NodeKind::frame && !slide && !isTrue(props.find(u"deck")) && !item.find(u"w") && !item.find(u"h"))
        c.hugging.insert(node.id);
    if (slotKey)
        c.slotMap.insert(*slotKey, node.id);
    const JSONValue* keyValue = item.find(u"key");
    const std::optional<QString> key =
        keyValue && keyValue->isString() ? std::optional<QString>(keyValue->string()) : std::nullopt;
    // Registered only after the parent was resolved, so an item can name earlier items as its
    // parent but not itself or a later one.
    if (key)
        c.keys.insert(*key, node.id);
    c.commands.append(BoardCommand::create(node));
    c.placed.append({key, node});
    c.createdCorners.insert(node.id, corner);
    c.plan(node);
    // A free frame is grown as soon as something is put in it, so its commands stand right after
    // the node's create. The notes are kept per frame, and a later one replaces the earlier, so a
    // frame that grows five times is reported once.
    if (parentID)
        if (const BoardNode* frame = c.planned.node(*parentID); frame && isFreeFrame(*frame)) {
            GrownFrames grown = growingFrames(IdSet{IdKey{*parentID}}, c.hugging, c.planned);
            c.commands.append(grown.commands);
            for (const auto& [frameID, note] : grown.notes)
                c.growNotes.insert(frameID, note);
        }
    return std::nullopt;
}

// New top-level frames placed automatically move off what was there, with their contents.
void separateFrames(Creation& c)
{
    IdMap<Point> offsets;
    for (const auto& [key, node] : c.placed) {
        if (node.kind != NodeKind::frame || node.parent || c.positioned.contains(node.id))
            continue;
        const std::optional<qsizetype> at = c.planned.index(node.id);
        if (!at)
            continue;
        // Taken from `planned`, not from `placed`: the frame was placed at its first size and may
        // have grown over its neighbours with the items put into it since.
        const Rect frame = c.planned.nodes[*at].frame;
        IdSet moving{IdKey{node.id}};
        for (const BoardNode& inner : c.planned.descendants(node.id))
            moving.insert(inner.id);
        // Everything outside the frame counts, including the call's other new frames. Those
        // handled earlier already stand at their new spot, because `planned` is shifted at the end
        // of each round.
        QList<BoardNode> obstacles;
        for (const BoardNode& other : c.planned.nodes)
            if (!moving.contains(other.id))
                obstacles.append(other);
        const Point spot = LayoutEngine::freeSpot(frame.size, frame.origin, obstacles, true, 32);
        if (spot == frame.origin)
            continue;
        const Point offset{spot.x - frame.origin.x, spot.y - frame.origin.y};
        for (BoardNode& other : c.planned.nodes)
            if (moving.contains(other.id)) {
                other.frame.origin.x += offset.x;
                other.frame.origin.y += offset.y;
                const Point before = offsets.value(other.id);
                offsets.insert(other.id, {before.x + offset.x, before.y + offset.y});
            }
    }
    if (offsets.isEmpty())
        return;
    // The shift has to reach the commands and the copies in `placed` too; until here only
    // `planned` has moved.
    offsetCommands(c.commands, offsets);
    for (auto& [key, node] : c.placed)
        if (const auto it = offsets.constFind(node.id); it != offsets.cend()) {
            node.frame.origin.x += it->x;
            node.frame.origin.y += it->y;
        }
}

JSONArray textList(const QStringList& texts)
{
    JSONArray out;
    for (const QString& text : texts)
        out.append(JSONValue(text));
    return out;
}

// Answers every lookup with nothing, so that the slide checks can run when the host has no
// rendered slides to offer.
class NoOutputs final : public SlideRenderOutputs {
public:
    std::optional<SlideRenderOutput> output(const SlideRenderKey&) const override { return std::nullopt; }
    std::optional<SlideRenderOutput> anyOutput(const QString&, int, int, DeckTheme, DeckAccent) const override
    {
        return std::nullopt;
    }
};

} // namespace

// Works in two stages: first all items, frame moves, growth and edges become one list of commands,
// tried on copies of the board, then the list is applied to the host in one edit. With `plan` set,
// the second stage is left out and the caller gets a report on the trial.
Outcome create(const JSONValue& input, BoardToolHost& host, const Author& author)
{
    const JSONValue* itemsValue = input.find(u"items");
    if (!itemsValue || !itemsValue->isArray() || itemsValue->array().isEmpty())
        return refusal(QStringLiteral("items が空です"));
    const Board& live = host.board();
    Creation c{author, host.visibleCenter(), live, live, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    const JSONValue empty{JSONObject{}};
    // An item that is no object is handled as an empty one and refused like any item without a
    // kind. The first refusal ends the call, with nothing placed.
    for (const JSONValue& item : itemsValue->array())
        if (std::optional<QString> problem = createItem(c, item.isObject() ? item : empty))
            return refusal(*problem);
    // Must come before the trials below, which apply the commands with the frames at their final
    // corners.
    separateFrames(c);

    QList<QUuid> placedIDs;
    // Loose nodes that are no frames grow no frame and make no slide: the two trials below
    // would find nothing to add.
    bool nested = false;
    for (const auto& [key, node] : c.placed) {
        placedIDs.append(node.id);
        nested = nested || node.parent || node.kind == NodeKind::frame;
    }
    if (nested) {
        Board trial = live;
        // A failure is passed over here and in the next trial: the same commands are applied again
        // further down, where the error is returned.
        if (trial.apply(c.commands, author)) {
            IdSet parents;
            for (const QUuid& id : placedIDs)
                if (const BoardNode* node = trial.node(id); node && node->parent)
                    parents.insert(*node->parent);
            c.commands.append(growingFrames(parents, c.hugging, trial).commands);
        }
    }
    QStringList slideNotes;
    if (nested) {
        // Starts again from the live board, because the commands now also hold the growth found by
        // the first trial.
        Board trial = live;
        if (trial.apply(c.commands, author)) {
            IdSet slides;
            for (const QUuid& id : placedIDs) {
                const BoardNode* node = trial.node(id);
                if (!node)
                    continue;
                // A node counts towards its slide only as a direct child; one inside a frame on
                // the slide does not bring the slide in by itself.
                if (isSlide(*node))
                    slides.insert(id);
                else if (const BoardNode* up = node->parent ? trial.node(*node->parent) : nullptr; up && isSlide(*up))
                    slides.insert(up->id);
            }
            if (!slides.isEmpty()) {
                static const NoOutputs none;
                const SlideRenderOutputs* outputs = host.slideRenderOutputs();
                slideNotes = slotFitting(trial, slides, author).notes;
                slideNotes.append(SlideChecks::notes(trial, slides, outputs ? *outputs : none));
            }
        }
    }
    std::optional<qint64> connected;
    if (const JSONValue* edges = input.find(u"edges"); edges && edges->isArray() && !edges->array().isEmpty()) {
        // Edges come after all items, so they can join any two of them by key, whatever their
        // order in the call.
        Expected<EdgeCommands, MoveError> built = edgeCommands(
            edges->array(), c.planned, author, [&](const QString& text) { return c.resolve(text); });
        if (!built)
            return refusal(built.error().message);
        c.commands.append(built->commands);
        connected = edges->array().size();
    }
    const JSONValue* given = input.find(u"summary");
    // The count includes a deck made on the way: one slide without a parent, on a board without
    // decks, is reported as 2.
    const QString summary = given && given->isString()
                                ? given->string()
                                : QString::number(c.placed.size()) + QStringLiteral(" 件を置く");
    IdMap<QString> keys;
    for (const auto& [key, node] : c.placed)
        if (key && !keys.contains(node.id))
            keys.insert(node.id, *key);
    const IdSet touched = [&] {
        IdSet out;
        for (const QUuid& id : placedIDs)
            out.insert(id);
        return out;
    }();
    QList<std::pair<QString, QString>> grown;
    for (auto it = c.growNotes.cbegin(); it != c.growNotes.cend(); ++it)
        grown.append({uuidString(it.key()), it.value()});
    // Sorted by the frames' ids, so the order of the notes does not depend on how the map is
    // walked.
    std::stable_sort(grown.begin(), grown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList notes = c.notes;
    for (const auto& [id, note] : grown)
        notes.append(note);

    // The trial goes through `apply` with the same summary and base version as the real edit, but
    // on a copy, so the host's board stays as it is and no activity id is returned.
    if (isTrue(input.find(u"plan"))) {
        Board trial = live;
        Expected<Activity, BoardError> tried = trial.apply(c.commands, author, summary, baseVersion(input));
        if (!tried)
            return refusal(tried.error().message());
        JSONObject result{
            {QStringLiteral("plan"), JSONValue(true)},
            {QStringLiteral("would_create"), JSONValue(placedJSON(placedIDs, keys, trial))},
            {QStringLiteral("shape"),
             JSONValue(ShapeReport::make(trial, touched).text() +
                       QStringLiteral("\n（試しただけで、まだ置いていない。よければ plan を外して同じ items で呼ぶ）"))}};
        if (!notes.isEmpty())
            result.insert(QStringLiteral("notes"), JSONValue(textList(notes)));
        return Outcome{JSONValue(std::move(result)).encodedString(false), false,
                       {ActionRow::make(ActionRow::Kind::trial,
                                        SessionText::localized("置き方を試す（%lld 件）", {QString::number(c.placed.size())}))},
                       std::nullopt, std::nullopt};
    }

    Expected<Activity, Outcome> applied = applyEdit(host, c.commands, author, summary, baseVersion(input), true);
    if (!applied)
        return std::move(applied).error();
    // Fetched again after the edit, so that the report shows the nodes as they now stand on the
    // board.
    const Board& after = host.board();
    // Written straight as text, keys in sorted order as the encoder writes them.
    JSONTextWriter out(false);
    // The writer puts keys out in the order of these calls, so a new one has to be written at its
    // alphabetical place: connected, created, notes, shape, slides, version.
    out.beginObject();
    if (connected) {
        out.key(QLatin1StringView("connected"));
        out.number(double(*connected));
    }
    out.key(QLatin1StringView("created"));
    writePlaced(out, placedIDs, keys, after);
    const auto texts = [&](const QStringList& list) {
        out.beginArray();
        for (const QString& text : list)
            out.string(text);
        out.endArray();
    };
    if (!notes.isEmpty()) {
        out.key(QLatin1StringView("notes"));
        texts(notes);
    }
    out.key(QLatin1StringView("shape"));
    out.string(ShapeReport::make(after, touched).text());
    if (!slideNotes.isEmpty()) {
        out.key(QLatin1StringView("slides"));
        texts(slideNotes);
    }
    out.key(QLatin1StringView("version"));
    out.number(double(after.version));
    out.endObject();
    QList<BoardNode> placedNodes;
    for (const QUuid& id : placedIDs)
        if (const BoardNode* node = after.node(id))
            placedNodes.append(*node);
    return Outcome{QString::fromUtf8(out.take()), false,
                   {ActionRow::make(ActionRow::Kind::put, placedText(placedNodes, after), placedIDs)}, applied->id,
                   std::nullopt};
}

} // namespace wexly::BoardTools
