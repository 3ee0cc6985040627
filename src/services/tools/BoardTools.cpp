// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/BoardTools.h"

#include "domain/board/Board.h"
#include "domain/board/BoardKind.h"
#include "domain/board/BoardMode.h"
#include "domain/board/EdgeStyle.h"
#include "domain/core/Uuid.h"
#include "domain/geometry/ShapeReport.h"
#include "domain/icons/IconLibrary.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/session/SessionText.h"
#include "domain/slides/SlideWriting.h"
#include "domain/tools/BoardArrangement.h"
#include "services/tools/BoardEditing.h"
#include "services/tools/BoardToolHost.h"
#include "services/tools/CommentTools.h"
#include "services/tools/DatabaseTools.h"

#include <algorithm>
#include <cmath>

namespace wexly::BoardTools {

namespace {

// Beyond this a double holds no exact whole number and a cast may overflow.
constexpr double integerRange = 9.0e15;

// The base of the outcomes built here: success with text and nothing else. askUser, unknown and
// describe fill in the question, the error flag or the actions afterwards.
Outcome plain(QString text) { return Outcome{std::move(text), false, {}, std::nullopt, std::nullopt}; }

Outcome findIcons(const JSONValue& input)
{
    // A missing query, or one that is not a string, searches with an empty text instead of failing
    // the call.
    const QString query = input.find(u"query") && input.find(u"query")->isString() ? input.find(u"query")->string()
                                                                                     : QString();
    qint64 limit = 24;
    // The magnitude is tested before the cast, because casting a double outside qint64's range is
    // undefined. So 2.9 becomes 2, 0 becomes 1 and 500 becomes 100, while 1e20 or a value that is
    // no number leaves the default of 24.
    if (const std::optional<double> given = number(input.find(u"limit")); given && std::abs(*given) < integerRange)
        limit = std::clamp<qint64>(qint64(std::trunc(*given)), 1, 100);
    const QStringList names = IconLibrary::search(query, limit);
    // Finding nothing is an ordinary outcome, not an error: the text tells the model to try other
    // English words.
    if (names.isEmpty())
        return plain(QStringLiteral("見つかりません。別の英語の言葉で探してください"));
    return plain(names.join(QStringLiteral(", ")));
}

Outcome focus(const JSONValue& input, BoardToolHost& host)
{
    // Texts that are not UUIDs are dropped on the way, so the host may get fewer ids than were
    // given, or an empty list. The reply is the same in each case.
    host.focus(uuids(strings(input.find(u"ids"))));
    return plain(QStringLiteral("視点を寄せました"));
}

Outcome askUser(const JSONValue& input)
{
    // The call does not wait for the person. It ends at once with a text telling the model to
    // wait, and the question travels in the outcome for the caller to show.
    Outcome outcome = plain(QStringLiteral("人に尋ねました。返答を待ってください。"));
    const JSONValue* question = input.find(u"question");
    outcome.question = Question{question && question->isString() ? question->string() : QString(),
                                strings(input.find(u"options"))};
    return outcome;
}

Outcome unknown(const QString& name)
{
    // The name goes back in the text so that the model can see which call failed.
    Outcome outcome = plain(QStringLiteral("未知のツール: ") + name);
    outcome.isError = true;
    return outcome;
}


// Takes whole numbers: a double would be converted silently at the call, so coordinates go through
// rounded or truncated first.
QString number(qint64 value) { return QString::number(value); }

} // namespace

qint64 rounded(double value)
{
    // NaN and the infinities become 0. Other values are clamped before the cast so that it cannot
    // overflow: 2.5 gives 3, -2.5 gives -3, and 1e300 gives 9000000000000000.
    if (!std::isfinite(value))
        return 0;
    return qint64(std::round(std::clamp(value, -integerRange, integerRange)));
}

QStringList strings(const JSONValue* value)
{
    QStringList out;
    // Null is accepted so that callers can hand over the result of find without checking that the
    // key exists.
    if (!value)
        return out;
    if (value->isString()) {
        out.append(value->string());
    } else if (value->isArray()) {
        // Elements of other types are skipped, not converted: ["a", 1, "b"] gives a and b.
        for (const JSONValue& element : value->array())
            if (element.isString())
                out.append(element.string());
    }
    return out;
}

QList<QUuid> uuids(const QStringList& texts)
{
    // Positions in the result need not match positions in the texts, since unreadable ones leave
    // no gap. Duplicates are kept.
    QList<QUuid> out;
    for (const QString& text : texts)
        if (const std::optional<QUuid> id = uuidFromString(text))
            out.append(*id);
    return out;
}

std::optional<qint64> baseVersion(const JSONValue& input)
{
    // The key is looked up only in an object, so raw model input can be passed here as well as the
    // input that execute has already normalised.
    if (!input.isObject())
        return std::nullopt;
    const std::optional<double> value = number(input.find(u"base_version"));
    // Values this large are refused rather than clamped, because a clamped version would be a
    // number the model never gave. 12.7 reads as version 12, and 1e16 as no version.
    if (!value || std::abs(*value) >= integerRange)
        return std::nullopt;
    return qint64(std::trunc(*value));
}

std::optional<QString> iconProblem(const QString& name)
{
    if (IconLibrary::exists(name))
        return std::nullopt;
    QString message = QStringLiteral("アイコン ") + name + QStringLiteral(" はありません（Lucide の名前。find_icons で探せる）");
    // At most six near names are offered, and the clause about them is left out when the library
    // suggests none.
    const QStringList near = IconLibrary::suggestions(name).mid(0, 6);
    if (!near.isEmpty())
        message += QStringLiteral("。近い名前：") + near.join(QStringLiteral(", "));
    return message;
}

Outcome execute(const QString& name, const JSONValue& rawInput, BoardToolHost& host, const Author& author)
{
    // The model writes every input: anything but an object reads as an empty one.
    const JSONValue input = rawInput.isObject() ? rawInput : JSONValue(JSONObject{});
    // Database names are tested first, so a name listed there never reaches the branches below.
    if (DatabaseTools::names().contains(name))
        return DatabaseTools::execute(name, input, host, author);
    if (name == u"describe_board")
        return describe(host);
    // The session id is passed only when the author is an agent. isAgent must be asked before
    // asAgent is dereferenced, and the conditional keeps that order.
    if (name == u"read_board")
        return read(input, host, author.isAgent() ? std::optional<QUuid>(author.asAgent()->sessionID) : std::nullopt);
    if (name == u"edit_table")
        return editTable(input, host, author);
    if (name == u"import_pdf")
        return importPDF(input, host, author);
    if (name == u"create_nodes")
        return create(input, host, author);
    if (name == u"update_nodes")
        return update(input, host, author);
    if (name == u"delete_nodes")
        return deleteNodes(input, host, author);
    if (name == u"connect_nodes")
        return connect(input, host, author);
    // Two tool names share one handler, and it is not told which of them was called.
    if (name == u"set_layout" || name == u"arrange_frame")
        return arrange(input, host, author);
    if (name == u"arrange_nodes")
        return arrangeNodes(input, host, author);
    if (name == u"comment")
        return CommentTools::execute(input, host, author);
    // These names are answered with advice, not as unknown tools: the text points the model to the
    // measurements and shape reports it can read as text.
    if (name == u"render_slide" || name == u"render_board")
        return plain(QStringLiteral("この道具は MCP でつないだエージェント向け（画像を返す）。ここでは read_board "
                                    "の実寸、shape の重なり・はみ出し、slides の注意を使ってください"));
    if (name == u"slide_guide")
        return plain(SlideWriting::guideText());
    if (name == u"find_icons")
        return findIcons(input);
    if (name == u"focus")
        return focus(input, host);
    if (name == u"list_files")
        return listFiles(input, host);
    // The context is taken from the host and the tool runs right here, so this call blocks until
    // the file work is done. executeFileTool is the way to run it on the thread pool.
    if (fileToolNames().contains(name))
        return runFileTool(name, input, FileToolContext(host, name, input));
    if (name == u"ask_user")
        return askUser(input);
    return unknown(name);
}

Outcome describe(BoardToolHost& host)
{
    // The board and the selection are held by reference, and asks points into board.nodes. This
    // works because nothing below changes the board while the text is being built.
    const Board& board = host.board();
    const QList<QUuid>& selection = host.selection();
    qint64 pinned = 0;
    QList<const BoardNode*> asks;
    for (const BoardNode& node : board.nodes) {
        pinned += node.pinned ? 1 : 0;
        if (node.kind == NodeKind::question || node.kind == NodeKind::action)
            asks.append(&node);
    }
    QString text = QStringLiteral("ボード: ") + board.name + QStringLiteral("（") + label(board.kind) +
                   QStringLiteral("） 版: ") + number(board.version);
    text += QStringLiteral("\n要素: ") + number(board.nodes.size()) + QStringLiteral(" 件、線: ") +
            number(board.edges.size()) + QStringLiteral(" 件、選択: ") + number(selection.size()) +
            QStringLiteral(" 件、固定: ") + number(pinned) + QStringLiteral(" 件");
    if (!asks.isEmpty()) {
        QStringList answeredLines;
        qint64 waiting = 0;
        for (const BoardNode* ask : asks) {
            // A resolved ask counts neither as answered nor as waiting. With one resolved, one
            // answered and one untouched ask, the text reports 1 answered and 1 waiting.
            if (ask->boolProp(u"resolved") == true)
                continue;
            const std::optional<QString> answer = ask->stringProp(u"answer");
            // An empty answer is treated like a missing one, so the ask still counts as waiting.
            if (!answer || answer->isEmpty()) {
                ++waiting;
                continue;
            }
            // The line ends with the node's id, which the model needs to mark the ask as resolved.
            answeredLines.append(QStringLiteral("- ") +
                                 (ask->kind == NodeKind::question ? QStringLiteral("問い") : QStringLiteral("ボタン")) +
                                 QStringLiteral("「") + ask->text() + QStringLiteral("」→ ") + *answer +
                                 QStringLiteral("（") + ask->stringProp(u"answeredBy").value_or(QString()) +
                                 QStringLiteral("） id ") + uuidString(ask->id));
        }
        // The counts are written whenever the board has a question or an action, even if both are
        // 0 because everything is resolved.
        text += QStringLiteral("\n問いとボタン: 答え・押された ") + number(answeredLines.size()) +
                QStringLiteral(" 件（read_board で answer を読み、済んだら resolved: true）、待っている ") + number(waiting) +
                QStringLiteral(" 件");
        if (!answeredLines.isEmpty())
            text += QLatin1Char('\n') + answeredLines.join(QLatin1Char('\n'));
    }
    if (const QString awaiting = CommentTools::awaitingText(board); !awaiting.isEmpty())
        text += QLatin1Char('\n') + awaiting;
    QStringList selected;
    for (const QUuid& id : selection)
        selected.append(uuidString(id));
    text += QStringLiteral("\n選択中の id: ") + selected.join(QStringLiteral(", "));
    const Point centre = host.visibleCenter();
    // Cuts towards zero, where rounded goes to the nearest whole number: -2.7 becomes -2 here and
    // -3 there. The clamp and the finite test protect the cast in the same way.
    const auto truncated = [](double value) {
        return std::isfinite(value) ? qint64(std::trunc(std::clamp(value, -integerRange, integerRange))) : 0;
    };
    text += QStringLiteral("\n見えている範囲の中心: (") + number(truncated(centre.x)) + QStringLiteral(", ") +
            number(truncated(centre.y)) + QStringLiteral(")");
    // The limit of 30 bounds the frames listed by name. The extent and the free spots still take
    // the whole top level into account.
    text += placedMap(board, centre, 30);
    // The model plans its calls from this text. It names tools, arguments and result fields such
    // as created, shape, cells and op, so renaming one of them means changing the text too.
    text += QStringLiteral(
        "\n座標：x・y はボードの座標（左上が原点。右と下が正）。フレームの中の物もボードの座標。ただしスライドの中の物（スライドの中の枠に入れた物も）は、"
        "スライドの左上を (0, 0) とした位置（16:9 なら幅 960・高さ 540 の中）。w・h は大きさ。read_board も結果の created も同じ座標で返す。\n"
        "- 文字と表の高さは中身で決まる（文字は h を文字より高く渡すと固定サイズ）。付箋・図形は渡した高さで、文字が入り切らなければ伸びる。"
        "置いた物の実際の x・y・w・h は結果の created に入る。続けて置く物の位置はその値から計算する。\n"
        "- 重なり・はみ出しは結果の shape に出る。\n"
        "- 間隔の目安：同じまとまりの中は 16〜40、まとまりの間は 80 以上。\n"
        "- フレームは名前と色を持つ入れ物。中の物はフレームと一緒に動く。\n"
        "\n"
        "揃えの語彙（arrange_nodes の op）:\n");
    // One list is reused for the vocabularies and cleared between them. Their entries come from
    // the enumerations themselves, so a new case shows up here without an edit.
    QStringList lines;
    for (const BoardArrangement& arrangement : BoardArrangement::allCases())
        lines.append(QStringLiteral("- ") + arrangement.rawValue() + QStringLiteral(": ") + arrangement.label());
    text += lines.join(QLatin1Char('\n'));
    lines.clear();
    // Frame modes are held back here and listed from frameModes below, because the model sets them
    // on a frame, while these diagrams are drawn without one.
    for (BoardMode mode : allCases<BoardMode>())
        if (!isFrameMode(mode))
            lines.append(QStringLiteral("- ") + grammar(mode));
    text += QStringLiteral("\n図（フレームで囲わない）:\n") + lines.join(QLatin1Char('\n'));
    lines.clear();
    for (BoardMode mode : frameModes())
        lines.append(QStringLiteral("- ") + grammar(mode));
    text += QStringLiteral("\nモードの語彙（フレームの mode。升・時点の列を持つ帯。中の物の位置が属性を決める。升の位置は read_board の "
                           "cells。set_layout に mode の名前を渡しても変えられる）:\n") +
            lines.join(QLatin1Char('\n'));
    lines.clear();
    for (EdgeKind kind : allCases<EdgeKind>())
        lines.append(QStringLiteral("- ") + toString(kind) + QStringLiteral(": ") + edgeMeaning(kind));
    text += QStringLiteral("\n線の語彙（connect_nodes の kind。同じ向き・同じ種類の線は重ねて引いても増えない）:\n") +
            lines.join(QLatin1Char('\n'));
    text += QStringLiteral("\n固定（pinned: true）の要素は、位置も内容も触らない（人が固定した）。\n\nコンポーネント:\n");
    text += ComponentRegistry::catalogText();

    Outcome outcome = plain(text);
    outcome.actions.append(
        ActionRow::make(ActionRow::Kind::readBoard, SessionText::localized("ボード「%@」を見る", {board.name})));
    return outcome;
}

QString placedMap(const Board& board, Point visibleCenter, int limit)
{
    // Only nodes without a parent count, since children lie inside a frame that is already listed.
    // The nodes are copied because freeSpot below takes a list of nodes.
    QList<BoardNode> top;
    for (const BoardNode& node : board.nodes)
        if (!node.parent && node.kind != NodeKind::question && node.kind != NodeKind::action)
            top.append(node);
    // Also the case for a board that holds only questions and actions. The empty text lets
    // describe append the result without a test.
    if (top.isEmpty())
        return {};
    // Seeded with the first node rather than an empty rectangle, so the board's origin does not
    // stretch the extent when nothing lies there.
    Rect extent = top.first().frame.standardized();
    for (const BoardNode& node : top)
        extent = extent.united(node.frame.standardized());
    // These pointers lead into top, so top must not grow or be reordered from here on. That is why
    // the questions and actions are added to a copy below.
    QList<const BoardNode*> frames;
    for (const BoardNode& node : top)
        if (node.kind == NodeKind::frame)
            frames.append(&node);
    // Puts the frames in reading order, from top to bottom and then from left to right. Frames at
    // the same place keep the board's order, so the map reads the same from call to call.
    std::stable_sort(frames.begin(), frames.end(), [](const BoardNode* a, const BoardNode* b) {
        if (a->frame.minY() != b->frame.minY())
            return a->frame.minY() < b->frame.minY();
        return a->frame.minX() < b->frame.minX();
    });
    // 300 and 200 are half of the 600 by 400 spot asked for below, so the search starts with the
    // spot centred in the view: a centre of (1000, 700) gives (700, 500).
    Point near{visibleCenter.x - 300, visibleCenter.y - 200};
    if (!std::isfinite(near.x) || !std::isfinite(near.y))
        near = {0, 0};
    // The map leaves questions and actions out, but what it suggests must not cover them.
    QList<BoardNode> avoiding = top;
    for (const BoardNode& node : board.nodes)
        if (!node.parent && (node.kind == NodeKind::question || node.kind == NodeKind::action))
            avoiding.append(node);
    const Point free = LayoutEngine::freeSpot({600, 400}, near, avoiding, true, 32);
    const qint64 left = rounded(extent.minX()), right = rounded(extent.maxX());
    const qint64 upper = rounded(extent.minY()), lower = rounded(extent.maxY());
    QStringList lines;
    // The other two suggestions lie 120 beyond the extent. For x 0 to 800 and y 0 to 600 they are
    // (920, 0) to the right and (0, 720) below.
    lines.append(QStringLiteral("置いてある所（最上位）: 全体は x ") + number(left) + QStringLiteral("〜") + number(right) +
                 QStringLiteral("・y ") + number(upper) + QStringLiteral("〜") + number(lower) +
                 QStringLiteral("。新しく置く物は、前からある物に重ねない。空いている所の例：見えている範囲の近く (x ") +
                 number(rounded(free.x)) + QStringLiteral(", y ") + number(rounded(free.y)) +
                 QStringLiteral(")・全体の右 (x ") + number(right + 120) + QStringLiteral(", y ") + number(upper) +
                 QStringLiteral(")・全体の下 (x ") + number(left) + QStringLiteral(", y ") + number(lower + 120) +
                 QStringLiteral(")"));
    for (qsizetype i = 0; i < frames.size() && i < limit; ++i) {
        const Rect frame = frames[i]->frame.standardized();
        lines.append(QStringLiteral("- 「") + ShapeReport::name(*frames[i]) + QStringLiteral("」 x ") +
                     number(rounded(frame.minX())) + QStringLiteral(" y ") + number(rounded(frame.minY())) +
                     QStringLiteral(" w ") + number(rounded(frame.width())) + QStringLiteral(" h ") +
                     number(rounded(frame.height())));
    }
    // With 34 frames and a limit of 30, the last line says that 4 more exist and where to read
    // them.
    if (frames.size() > limit)
        lines.append(QStringLiteral("- ほか ") + number(frames.size() - limit) + QStringLiteral(" 件（read_board の summary で）"));
    // Starts with a line break because describe appends the map directly to its own text.
    return QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

} // namespace wexly::BoardTools
