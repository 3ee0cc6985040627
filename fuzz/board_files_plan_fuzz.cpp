// SPDX-License-Identifier: GPL-3.0-or-later
// Random boards (parent links that loop or point nowhere included) and selections through the
// board files' plan: every name fits a file system and holds no "/", and every item comes
// from the chosen nodes.
#include "FuzzSupport.h"
#include "domain/board/Board.h"
#include "domain/export/BoardFiles.h"
#include "domain/json/JSONValue.h"
#include "domain/slides/BoardSlides.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace board_files_plan_fuzz {

using namespace wexly;

namespace {

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG, and the fuzzer
// records the input as a crash.
void require(bool condition)
{
    if (!condition)
        abort();
}

// Takes at most 80 bytes. Malformed UTF-8 turns into replacement characters, while slashes, NULs
// and control characters come through, which is what puts the name checks below to the test.
QString text(FuzzedDataProvider& in)
{
    const std::string bytes = in.ConsumeRandomLengthString(80);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The same number gives the same id, so drawing numbers from a small range is enough to make
// nodes, parents and databases refer to one another.
QUuid idOf(int n) { return QUuid(uint(n + 1), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

} // namespace

int initialize(int* argc, char*** argv)
{
    wexly::fuzz::startOffscreenWithFixedMetrics(argc, argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const int count = in.ConsumeIntegralInRange(0, 48);
    Board board;
    // Node, parent and database numbers stay at 48 or below, so the board's own id never equals
    // one of theirs.
    board.id = idOf(1000);
    board.name = text(in);
    QList<QUuid> ids;
    IdSet drawable;
    for (int i = 0; i < count; ++i) {
        BoardNode node;
        node.id = idOf(in.ConsumeIntegralInRange(0, count)); // ids may repeat
        node.kind = NodeKind(in.ConsumeIntegralInRange(0, int(NodeKind::chart)));
        node.frame = Rect{double(in.ConsumeIntegralInRange(-2000, 2000)), double(in.ConsumeIntegralInRange(-2000, 2000)),
                          double(in.ConsumeIntegralInRange(0, 900)), double(in.ConsumeIntegralInRange(0, 900))};
        // Parents come from the same range as node ids. With a count of 1, a node numbered 0 may
        // have parent 0, which is itself, or parent 1, which no node has.
        if (in.ConsumeBool())
            node.parent = idOf(in.ConsumeIntegralInRange(0, count));
        const int props = in.ConsumeIntegralInRange(0, 6);
        for (int p = 0; p < props; ++p) {
            switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0: node.props.insert(QStringLiteral("title"), text(in)); break;
            case 1: node.props.insert(QStringLiteral("text"), text(in)); break;
            case 2: node.props.insert(QStringLiteral("path"), text(in)); break;
            case 3: node.props.insert(QStringLiteral("alt"), text(in)); break;
            case 4: node.props.insert(QStringLiteral("deck"), in.ConsumeBool()); break;
            case 5: node.props.insert(QStringLiteral("slide"), in.ConsumeBool() ? QStringLiteral("16:9") : text(in)); break;
            case 6: node.props.insert(QStringLiteral("role"), in.ConsumeBool() ? QStringLiteral("group") : text(in)); break;
            case 7: {
                // Text that doesn't parse as JSON adds no cells, but its bytes are still consumed.
                const std::string json = in.ConsumeRandomLengthString(200);
                if (const auto value = JSONValue::parse(QByteArrayView(json.data(), qsizetype(json.size()))))
                    node.props.insert(QStringLiteral("cells"), *value);
                break;
            }
            // Shares the range 0 to 4 with the database made below, so the link sometimes finds it
            // and sometimes points nowhere.
            case 8: node.props.insert(QStringLiteral("database_id"), idOf(in.ConsumeIntegralInRange(0, 4)).toString(QUuid::WithoutBraces)); break;
            default: node.props.insert(QStringLiteral("preset"), text(in)); break;
            }
        }
        // When nodes share an id, the selection can list it twice. The drawable set holds it once,
        // so a single draw makes the id drawable for all of them.
        if (in.ConsumeBool())
            ids.append(node.id);
        if (in.ConsumeBool())
            drawable.insert(node.id);
        board.nodes.append(node);
    }
    if (in.ConsumeBool()) {
        BoardDatabase database;
        database.id = idOf(in.ConsumeIntegralInRange(0, 4));
        database.name = text(in);
        database.fields = {DatabaseField{QStringLiteral("f"), text(in), DatabaseField::Kind::select,
                                         {DatabaseOption{QStringLiteral("o"), text(in)}}}};
        database.records = {DatabaseRecord{QStringLiteral("r"), text(in), {{QStringLiteral("f"), text(in)}}}};
        board.databases.append(database);
    }

    // Stands in for path lookup without touching the disk: "a/b.png" becomes "/p/a/b.png", while
    // "/a", "~a", "a/../b" and anything with a NUL have no source.
    const BoardFiles::Sources sources = [](const QString& relative) -> std::optional<QString> {
        if (relative.startsWith(u'/') || relative.startsWith(u'~') || relative.contains(QStringLiteral("..")) ||
            relative.contains(QChar(0)))
            return std::nullopt;
        return QStringLiteral("/p/") + relative;
    };
    const BoardFiles::Plan plan =
        BoardFiles::plan(ids, board, sources, [&drawable](const QUuid& id) { return drawable.contains(id); });

    const IdSet chosen(ids.cbegin(), ids.cend());
    for (const BoardFiles::Item& item : plan.items) {
        const QString name = BoardFiles::name(item);
        require(!name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0)));
        // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make
        // 300 and would fail.
        require(name.toUtf8().size() <= 255);
        if (const auto* pdf = std::get_if<BoardFiles::PDF>(&item)) {
            require(!pdf->slides.isEmpty());
            for (const QUuid& slide : pdf->slides) {
                const BoardNode* node = board.node(slide);
                // A slide needn't be selected itself if its deck is, but it must be a node of the
                // board.
                require(node && (chosen.contains(slide) || (pdf->deck && chosen.contains(*pdf->deck))));
            }
            require(!pdf->deck || board.node(*pdf->deck));
        } else if (const auto* png = std::get_if<BoardFiles::PNG>(&item)) {
            require(chosen.contains(png->node) && drawable.contains(png->node));
        } else if (const auto* copy = std::get_if<BoardFiles::Copy>(&item)) {
            // Ids may repeat, so every node with a chosen id is tried, not just one lookup by id.
            // Resolving each path through the same function must give exactly the item's source.
            bool found = false;
            for (const BoardNode& node : board.nodes)
                found = found || (chosen.contains(node.id) && sources(node.path()) == copy->source);
            require(found);
        }
    }
    return 0;
}

} // namespace board_files_plan_fuzz
