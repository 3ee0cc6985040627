// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelDrops.h"
#include "services/localization/UIText.h"

#include "domain/content/BoardText.h"
#include "domain/csv/CSVImport.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelFiles.h"
#include "models/board/BoardModelImages.h"
#include "models/board/BoardModelMoves.h"
#include "models/board/BoardModelPDF.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModelTables.h"
#include "services/images/ImageFiles.h"
#include "services/project/ProjectAssets.h"
#include "services/project/ProjectPaths.h"
#include "services/project/SafeFile.h"
#include "services/project/TextCharacters.h"

#include <QtCore/QFileInfo>

#include <cmath>

namespace wexly {

namespace {

// Places dropped items on the board: each is sorted by kind and file type, handed to the matching
// placer, and, when several arrive together, moved into rows starting at the drop point. The two
// fields here differ on purpose. A file attached to an existing frame counts as placed but carries
// no id, so the layout and the final selection pass over it, while a new node carries its id into
// both.
struct Placed {
    bool placed = false;
    std::optional<QUuid> id;
};

Placed reported(const std::optional<QUuid>& id) { return {id.has_value(), id}; }

// Covers the Unicode next line, line separator and paragraph separator as well as the ASCII
// breaks, so text from other programs is also seen as having several lines.
bool hasLineBreak(const QString& text)
{
    for (QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c.unicode() == 0x85 || c.unicode() == 0x2028 ||
            c.unicode() == 0x2029)
            return true;
    return false;
}

Placed placeDroppedText(BoardModel& model, const QString& text, Point at)
{
    // Trimming comes first, so a trailing line break does not make a short text count as several
    // lines, and blank text places nothing.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    JSONObject props{{QStringLiteral("text"), t}};
    Size size;
    // Text of 61 characters, or a short one with a break, gets a fixed width of 360 and a fitted
    // height; 60 characters on one line size themselves.
    if (TextCharacters::count(t) > 60 || hasLineBreak(t)) {
        size = Size{360, BoardText::fittedHeight(t, props, 360)};
    } else {
        // Set before measuring, because autoSize is given these props.
        props.insert(QStringLiteral("sizing"), QStringLiteral("auto"));
        size = BoardText::autoSize(t, props);
    }
    // Centred on the point: a 360 × 100 text dropped at (500, 300) has its corner at (320, 250).
    return reported(addNode(model, NodeKind::text, std::move(props),
                            Rect(at.x - size.width / 2, at.y - size.height / 2, size.width, size.height), false));
}

Placed placeFileReference(BoardModel& model, const QString& path, Point at)
{
    const Board& board = model.board();
    const BoardNode* target = nullptr;
    for (const BoardNode& node : board.nodes) {
        if (node.kind != NodeKind::frame || !node.frame.contains(at) || !acceptsFiles(model, node.id))
            continue;
        // Among nested frames that accept files the smallest takes the drop, and the strict
        // comparison keeps the first of equal ones.
        if (!target || node.frame.width() * node.frame.height() < target->frame.width() * target->frame.height())
            target = &node;
    }
    if (target) {
        // Copied first, since target points into the board that attachFiles is about to work on.
        const QUuid id = target->id;
        attachFiles(model, {path}, id);
        model.select(QList<QUuid>{id});
        return {true, std::nullopt};
    }
    // The ids are noted beforehand so that the new card can be recognised afterwards as the node
    // not among them. If there is none, nothing was placed.
    IdSet before;
    for (const BoardNode& node : board.nodes)
        before.insert(node.id);
    addFileCard(model, path, at);
    for (const BoardNode& node : model.board().nodes)
        if (!before.contains(node.id))
            return {true, node.id};
    return {};
}

Placed importTableFile(BoardModel& model, const QString& file, const std::optional<QString>& relative, Point at)
{
    const std::optional<QByteArray> bytes = SafeFile::readRegular(file, tableFileLimit);
    // The size must stay strictly below the limit: bytes that reach it are treated like a failed
    // read or text that cannot be decoded.
    const std::optional<QString> text =
        bytes && bytes->size() < tableFileLimit ? CSVImport::decode(*bytes) : std::nullopt;
    if (!text) {
        model.showNotice(UIText::l(QStringLiteral("ファイルを読めませんでした")), true);
        return {};
    }
    const CSVImport::Delimiter delimiter = CSVImport::delimiter(*text, QFileInfo(file).suffix());
    return reported(importTable(model, *text, delimiter, relative, at));
}

Placed placeDroppedFile(BoardModel& model, const QString& file, Point at, bool asFileCard)
{
    // Inside means reachable from the root without a link leading out; anything else is
    // copied in like an outside file.
    std::optional<QString> relative = relativeInsideProject(model, file);
    if (relative && !ProjectPaths::contained(*relative, model.projectRoot()))
        relative.reset();
    const QFileInfo info(file);
    const QString extension = info.suffix().toLower();
    // Folders are dealt with before the extension is looked at, so one named "data.csv" is not
    // read as a table.
    if (info.isDir()) {
        if (!relative) {
            model.showNotice(UIText::l(QStringLiteral("フォルダは左のファイルの一覧に落とすと、プロジェクトにコピーできます")));
            return {};
        }
        return placeFileReference(model, *relative, at);
    }
    // Tables, PDFs and images get their own placement unless file cards were asked for; then they
    // go on to the file reference below like other files.
    if (!asFileCard && CSVImport::isTableFile(extension))
        return importTableFile(model, file, relative, at);
    if (!asFileCard && ImageFiles::isPDF(file))
        return reported(placePDF(model, file, at, PDFPlacement::auto_, std::nullopt));
    if (!asFileCard && ImageFiles::isImageFile(file))
        return reported(placeImageFile(model, file, at));
    if (relative)
        return placeFileReference(model, *relative, at);
    // An outside file has to be copied in first, and the card refers to the stored copy. On
    // failure the notice has already been shown.
    const std::optional<QString> stored = storeAttachment(model, file);
    if (!stored)
        return {};
    return placeFileReference(model, *stored, at);
}

Placed placeItem(BoardModel& model, const DroppedItem& item, Point at, bool asFileCards)
{
    if (item.kind == DroppedItem::Kind::web)
        return placeDroppedText(model, item.url.toString(QUrl::FullyEncoded), at);
    const std::optional<QString> file = item.fileURL(model.projectRoot());
    Placed placed;
    // The file is tried first for text items too, so text that resolves to a file is placed as
    // that file and only other text becomes a text node.
    if (file)
        placed = placeDroppedFile(model, *file, at, asFileCards);
    else if (item.kind == DroppedItem::Kind::text)
        placed = placeDroppedText(model, item.text, at);
    // Comes after placing, which still reads from that path, and runs even when nothing was
    // placed, so the received file is not left behind.
    if (item.kind == DroppedItem::Kind::received)
        DroppedItem::discard(item.path);
    return placed;
}

} // namespace

bool placeDropped(BoardModel& model, const QList<DroppedItem>& dropped, Point at, bool asFileCards)
{
    // Database rows are left out before counting, so a drop made up of rows alone returns false.
    QList<DroppedItem> items;
    for (const DroppedItem& item : dropped)
        if (!item.isDatabaseRow())
            items.append(item);
    // A point no board file can store places nothing.
    if (items.isEmpty() || !std::isfinite(at.x) || !std::isfinite(at.y))
        return false;
    const qsizetype n = items.size();
    // The count is of the items kept: three give "3 件を置く", while a single one passes no summary of
    // its own.
    const std::optional<QString> summary =
        n == 1 ? std::nullopt : std::optional(QStringLiteral("%1 件を置く").arg(n));

    bool result = false;
    QList<QUuid> placedIDs;
    // Placing and moving run inside one group, so a single undo takes back the whole drop.
    model.groupingUndo(summary, [&] {
        double x = at.x;
        double y = at.y;
        double rowHeight = 0;
        int column = 0;
        for (const DroppedItem& item : items) {
            const Placed placed = placeItem(model, item, at, asFileCards);
            result = result || placed.placed;
            if (!placed.id)
                continue;
            placedIDs.append(*placed.id);
            // A lone item stays where its placer put it; only drops of several are arranged.
            const BoardNode* node = n > 1 ? model.board().node(*placed.id) : nullptr;
            if (!node)
                continue;
            // Copied, because node points into the board and the move below changes it.
            const Rect f = node->frame;
            // The first item of a row is not wrapped however wide it is, which prevents empty
            // rows. With a gap of 20 and a limit of 700, say, items 300 wide start at 0 and 320; a
            // third would end at 940, so it opens a new row.
            if (column >= 1 && x + f.width() > at.x + dropRowLimit) {
                column = 0;
                y += rowHeight + dropGap;
                x = at.x;
                rowHeight = 0;
            }
            // The descendants are listed with the item so that what lies inside a placed frame
            // moves with it.
            IdSet ids{*placed.id};
            for (const BoardNode& inner : model.board().descendants(*placed.id))
                ids.insert(inner.id);
            // The move is an offset, not a position: an item placed at x 320 and due at 700 is
            // shifted by 380.
            commitMove(model, ids, Size{x - f.minX(), y - f.minY()});
            x += f.width() + dropGap;
            // The tallest item sets where the next row begins, so rows of uneven heights do not
            // overlap.
            rowHeight = std::max(rowHeight, f.height());
            ++column;
        }
    });
    // Replaces the selections made along the way with all the new nodes. When files only went into
    // existing frames, the frame selected last stays selected.
    if (!placedIDs.isEmpty())
        model.select(placedIDs);
    return result;
}

std::optional<QString> relativeInsideProject(const BoardModel& model, const QString& path)
{
    return ProjectAssets::relativeInsideProject(path, model.projectRoot());
}

std::optional<QString> storeAttachment(BoardModel& model, const QString& path)
{
    const auto stored = ProjectAssets::storeAttachment(path, model.projectRoot());
    // The notice is shown here, so a caller can simply stop on an empty result.
    if (!stored) {
        model.showNotice(stored.error().message(), true);
        return std::nullopt;
    }
    return *stored;
}

} // namespace wexly
