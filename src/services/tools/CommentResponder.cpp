// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/CommentResponder.h"

#include "domain/board/Board.h"
#include "domain/board/EdgeStyle.h"
#include "domain/comments/BoardComment.h"
#include "domain/content/EntityMetrics.h"
#include "domain/core/Uuid.h"
#include "domain/entity/Cardinality.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/project/AIExclusionRules.h"
#include "domain/session/SessionText.h"
#include "domain/table/TableMetrics.h"
#include "services/project/AIExclusion.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QTextBoundaryFinder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::CommentResponder {

namespace {

// Turns a comment thread on a board into text for an AI, and the AI's reply back into an answer
// and an optional work request. Excerpts of files are gathered first; the prompt then joins the
// described targets, those excerpts and the conversation, and parsing splits what comes back. When
// work is to be done, the same thread yields the request, a short chip and the context for an
// agent session. Nothing is kept between calls, and the board and the comment are only read.
constexpr qsizetype budgetCharacters = 6000;
// This limit holds for each file, while the character budget above is shared by all files of one
// call.
constexpr int excerptLines = 120;
// 120 lines cut to 6000 characters never need more than this of a file.
constexpr qint64 excerptBytes = qint64(1) << 20;

// The first 120 lines of a regular file as UTF-8; nothing for anything else. Opened without
// blocking and checked on the descriptor, so a FIFO under the name cannot hang the caller.
std::optional<QString> headOfFile(const QString& path)
{
    // O_NOCTTY keeps a terminal under this name from becoming the controlling terminal, and
    // O_CLOEXEC keeps the descriptor from being inherited by a program started from another thread
    // meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    // The test asks about the open descriptor, so the file judged is the file read even if the
    // name is replaced in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    int lines = 0;
    bool cut = false;
    char buffer[16384];
    // The size is tested before each read, so bytes can pass excerptBytes by less than one buffer.
    while (lines < excerptLines && bytes.size() < excerptBytes) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] != '\n')
                continue;
            // The 120th line feed ends the excerpt and is left out itself. A shorter file is kept
            // whole, its final line feed included.
            if (++lines == excerptLines) {
                bytes.append(buffer, i);
                cut = true;
                break;
            }
        }
        if (cut)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() returns a proxy that does its work when it becomes a QString, so the text must be
    // stored before hasError can tell anything.
    QString text = decoder.decode(bytes);
    // A byte limit may end inside a character; anything else undecodable is no text file.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Cuts before the 120th line feed, the same place where headOfFile stops. Editor text needs this
// because it arrives whole; for text from headOfFile it changes nothing. Text with 119 line feeds
// or fewer comes back unchanged.
QString firstLines(const QString& text)
{
    qsizetype at = -1;
    for (int line = 0; line < excerptLines; ++line) {
        at = text.indexOf(QLatin1Char('\n'), at + 1);
        if (at < 0)
            return text;
    }
    return text.left(at);
}

// Counts user-perceived characters, the unit of the budget: an "e" followed by a combining accent
// is two UTF-16 units but counts as 1. At the end toNextBoundary gives -1, so empty text counts 0.
qsizetype characterCount(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The work note, else the last person's message, else the opening text.
QString request(const BoardComment& comment)
{
    if (comment.work)
        return *comment.work;
    for (qsizetype i = comment.messages.size() - 1; i >= 0; --i)
        if (!comment.messages[i].author.isAgent())
            return comment.messages[i].text;
    // Reached when no message in the thread comes from a person.
    return comment.text();
}

QString authorLabel(const Author& author) { return author.isAgent() ? QStringLiteral("AI") : author.displayName(); }

QString conversation(const BoardComment& comment)
{
    QStringList lines;
    for (const BoardComment::Message& message : comment.messages)
        lines.append(authorLabel(message.author) + QStringLiteral("：") + message.text);
    return lines.join(QLatin1Char('\n'));
}

QString kindName(const BoardNode& node) { return ComponentRegistry::definition(node.kind).name; }

QString headText(const BoardNode& node)
{
    return node.kind == NodeKind::frame || node.kind == NodeKind::entity ? node.title() : node.text();
}

// The part of a node that its head text does not show. An entity gives its columns on one line,
// such as "列：id uuid pk, owner uuid? fk", where "?" marks a nullable column and stands before the
// key. A table gives up to 20 rows, one per line. An entity without columns gives nothing, but a
// table gives at least its "表：" label.
std::optional<QString> detail(const BoardNode& node)
{
    if (node.kind == NodeKind::entity) {
        const QList<EntityColumn> columns = EntityMetrics::columns(node.props);
        if (columns.isEmpty())
            return std::nullopt;
        QStringList written;
        for (const EntityColumn& column : columns) {
            QString one = column.name + QLatin1Char(' ') + column.type + (column.nullable ? QStringLiteral("?") : QString());
            if (column.key == EntityColumn::Key::pk)
                one += QStringLiteral(" pk");
            else if (column.key == EntityColumn::Key::fk)
                one += QStringLiteral(" fk");
            written.append(one);
        }
        return QStringLiteral("列：") + written.join(QStringLiteral(", "));
    }
    if (node.kind == NodeKind::table) {
        const TableMetrics::Rows rows = TableMetrics::cells(node.props);
        QStringList written;
        for (qsizetype i = 0; i < rows.size() && i < 20; ++i)
            written.append(rows[i].join(QStringLiteral(" | ")));
        return QStringLiteral("表：") + written.join(QLatin1Char('\n'));
    }
    return std::nullopt;
}

// An edge without cardinality at either end reads "- A → B（kind：label）". Once one end has it, the
// line names columns instead, "- A.id → B.a_id（… 対 …）", and the edge's own label is not written. A
// column or an end that is not set leaves its place empty.
QString edgeLine(const BoardEdge& edge, const Board& board)
{
    const QString a = board.displayName(edge.from), b = board.displayName(edge.to);
    if (!edge.fromEnd && !edge.toEnd)
        return QStringLiteral("- ") + a + QStringLiteral(" → ") + b + QStringLiteral("（") + label(edge.kind) +
               (edge.label ? QStringLiteral("：") + *edge.label : QString()) + QStringLiteral("）");
    return QStringLiteral("- ") + a + QLatin1Char('.') + edge.fromColumn.value_or(QString()) + QStringLiteral(" → ") + b +
           QLatin1Char('.') + edge.toColumn.value_or(QString()) + QStringLiteral("（") +
           (edge.fromEnd ? label(*edge.fromEnd) : QString()) + QStringLiteral(" 対 ") +
           (edge.toEnd ? label(*edge.toEnd) : QString()) + QStringLiteral("）");
}

} // namespace

QList<Excerpt> excerpts(const QStringList& paths, const QString& root, const QStringList& excluded,
                        const std::function<std::optional<QString>(const QString&)>& unsaved)
{
    QList<Excerpt> out;
    qsizetype budget = budgetCharacters;
    // The bound counts paths, not excerpts: a refused or unreadable path uses up one of the two
    // places, and a third path is not tried in its stead.
    for (qsizetype i = 0; i < paths.size() && i < 2; ++i) {
        if (budget < 1)
            continue;
        const QString& path = paths[i];
        // The one containment check of agent paths: no absolute or climbing path, no link
        // out of the project, nothing hidden from the AI as written or as resolved.
        const std::optional<QString> file = AIExclusion::allowedURL(path, root, excluded);
        if (!file)
            continue;
        // Editor text is asked for only after the containment check, so an excluded file stays
        // hidden even while it is open. The lookup uses the path as the caller wrote it; the disk
        // read uses the resolved one.
        std::optional<QString> text = unsaved ? unsaved(path) : std::nullopt;
        if (!text)
            text = headOfFile(*file);
        if (!text)
            continue;
        const QString taken = SessionText::firstCharacters(firstLines(*text), budget).toString();
        // What one file takes is gone for the next. If the first excerpt has 4500 characters, the
        // second gets at most 1500; if the first uses all 6000, the second is skipped.
        budget -= characterCount(taken);
        out.append(Excerpt{path, taken});
    }
    return out;
}

QString describe(const BoardNode& node, const Board& board)
{
    QString text = kindName(node) + QStringLiteral("「") + headText(node) + QStringLiteral("」");
    if (const std::optional<QString> more = detail(node))
        text += QLatin1Char('\n') + *more;
    if (node.kind != NodeKind::frame)
        return text;
    const QList<BoardNode> inside = board.descendants(node.id);
    QStringList lines;
    IdSet members;
    for (const BoardNode& child : inside) {
        // Each descendant joins the set, even one that gets no line below, so an edge line may
        // name a node that the list leaves out.
        members.insert(child.id);
        QString head = headText(child);
        // A head with line feeds would break the list, where one "- " line stands for one node.
        // Details keep their lines and are indented by four blanks instead.
        head.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const std::optional<QString> more = detail(child);
        if (head.isEmpty() && !more)
            continue;
        QString line = QStringLiteral("- ") + kindName(child) + QStringLiteral("「") + head + QStringLiteral("」");
        if (more) {
            QStringList indented;
            for (const QString& part : more->split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                indented.append(QStringLiteral("    ") + part);
            line += QLatin1Char('\n') + indented.join(QLatin1Char('\n'));
        }
        lines.append(line);
    }
    // At most 60 descendants are written. The limit is on nodes, so one with a table still brings
    // all its detail lines.
    if (!lines.isEmpty())
        text += QStringLiteral("\n中にある物：\n") + lines.mid(0, 60).join(QLatin1Char('\n'));
    QStringList edges;
    for (const BoardEdge& edge : board.edges) {
        if (edges.size() == 40)
            break;
        // Both ends must lie inside the frame; an edge that leaves it is not described.
        if (members.contains(edge.from) && members.contains(edge.to))
            edges.append(edgeLine(edge, board));
    }
    if (!edges.isEmpty())
        text += QStringLiteral("\n線：\n") + edges.join(QLatin1Char('\n'));
    return text;
}

QString prompt(const BoardComment& comment, const Board& board, const QList<Excerpt>& files)
{
    QStringList sections{QStringLiteral("ボード「") + board.name + QStringLiteral("」のコメントです。")};
    bool attached = false;
    for (const QUuid& id : comment.targetIDs()) {
        if (const BoardNode* node = board.node(id)) {
            sections.append(QStringLiteral("付いている要素：") + describe(*node, board));
            attached = true;
        }
    }
    // Also holds for a thread whose target nodes are no longer on the board: it is then described
    // as pinned to a place.
    if (!attached)
        sections.append(QStringLiteral("ボードの場所に付いたコメント（要素には付いていない）。"));
    const QString fence = QStringLiteral("```");
    for (const Excerpt& file : files)
        sections.append(QStringLiteral("付けたファイル ") + file.path + QStringLiteral(" の抜粋：\n") + fence +
                        QLatin1Char('\n') + file.text + QLatin1Char('\n') + fence);
    // The conversation has to stay the last section, because its heading tells the model that the
    // last entry is the question.
    sections.append(QStringLiteral("会話（最後が聞かれていること）：\n") + conversation(comment));
    return sections.join(QStringLiteral("\n\n"));
}

// Splits a reply at its last marker line. "Done.\n［作業］ add a test" gives the answer "Done." and
// the work "add a test". Lines after the marker stay in the answer, and an earlier marker line
// stays there as well. Without a marker the whole trimmed reply is the answer.
Reply parse(const QString& reply)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    const auto trimBlanks = [&](QStringView text) {
        while (!text.isEmpty() && blank(text.front()))
            text = text.mid(1);
        while (!text.isEmpty() && blank(text.back()))
            text.chop(1);
        return text;
    };
    const QString trimmed = reply.trimmed();
    QStringList lines = trimmed.split(QLatin1Char('\n'));
    const QString marker = QStringLiteral("［作業］");
    // Searching from the end makes the last marker win. The marker must open its line, with only
    // blanks or tabs before it.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QStringView line = trimBlanks(lines[i]);
        if (!line.startsWith(marker))
            continue;
        // Every kind of space at its ends goes, the carriage return of a CRLF reply too.
        const QString work = line.mid(marker.size()).trimmed().toString();
        // The work text was copied above because line is a view into this element, which is gone
        // after the removal.
        lines.removeAt(i);
        QString answer = lines.join(QLatin1Char('\n')).trimmed();
        // A reply that holds nothing but the marker line still needs an answer to show.
        if (answer.isEmpty())
            answer = SessionText::localized("作業が要りそうです。");
        // A marker with nothing after it is removed from the answer but asks for no work.
        return Reply{answer, work.isEmpty() ? std::nullopt : std::optional<QString>(work)};
    }
    return Reply{trimmed, std::nullopt};
}

// The context for the agent session. It carries the ids of the comment and its targets, since the
// agent is told to reply through the comment tool, which finds a thread by id.
QString handoffPrompt(const BoardComment& comment, const Board& board)
{
    const QList<QUuid> targets = comment.targetIDs();
    QString place = QStringLiteral("ボードの場所");
    if (!targets.isEmpty()) {
        QStringList named;
        for (const QUuid& id : targets)
            named.append(QStringLiteral("「") + board.displayName(id) + QStringLiteral("」（id ") + uuidString(id) +
                         QStringLiteral("）"));
        place = named.join(QStringLiteral("、"));
    }
    return QStringLiteral("コメント（id ") + uuidString(comment.id) + QStringLiteral("、") + place +
           QStringLiteral("に付いている）から頼まれた作業です。\n作業：") + request(comment) +
           QStringLiteral("\n\nコメントの会話：\n") + conversation(comment) +
           QStringLiteral("\n\n終わったら、comment の道具でこのコメントに何をしたかを短く返信してください。解決にはしないでください（解決"
                          "にするかは人が決めます。人がはっきり頼んだときだけ resolve）。");
}

Handoff handoff(const BoardComment& comment, const Board& board)
{
    Handoff out;
    out.request = request(comment);
    const QList<QUuid> targets = comment.targetIDs();
    // Two or more targets show only their number. A single target is named if it is still on the
    // board; otherwise the chip falls back to the bare word.
    if (targets.size() >= 2)
        out.chip = SessionText::localized("選択 %lld 件", {QString::number(targets.size())});
    else if (comment.target && board.node(*comment.target))
        out.chip = QStringLiteral("コメント：") + board.displayName(*comment.target);
    else
        out.chip = QStringLiteral("コメント");
    out.context = handoffPrompt(comment, board);
    return out;
}

} // namespace wexly::CommentResponder
