// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/BoardRenderTool.h"

#include "domain/board/Board.h"
#include "domain/core/IdHash.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/session/SessionText.h"
#include "services/tools/BoardTools.h"

#include <QtCore/QBuffer>

#include <algorithm>
#include <cmath>

namespace wexly {

// Turns the area named by a tool call into a picture and its describing text, and words the render
// and export errors. In content, the area comes from bounds, the scale is derived from its longer
// side, and the caller's render function draws it. The result then passes through png and
// imageBlock on its way to done. Failures travel the same way as success, as a single text block
// given to done, so the caller has one path to handle.
QString message(BoardRenderError error)
{
    switch (error) {
    case BoardRenderError::busy:
        return QStringLiteral("人がボードを操作しているか、ボードを開いていません。少し後でもう一度");
    case BoardRenderError::notShown:
        return QStringLiteral("人が今は別のボードを見ているので、このボードは描けません。read_board で中身を読んでください");
    }
    return {};
}

// These texts go through SessionText::localized, while the render errors above are returned as
// fixed text. With no default case, a compiler that checks enum switches can point out an
// enumerator added without a text.
QString message(BoardExportError error)
{
    switch (error) {
    case BoardExportError::noWindow: return SessionText::localized("ボードの窓が見つかりません");
    case BoardExportError::empty: return SessionText::localized("書き出す物がありません");
    case BoardExportError::tooLarge: return SessionText::localized("大きすぎて書き出せません。範囲を選ぶか、倍率を下げてください");
    }
    return {};
}

namespace BoardRenderTool {

namespace {

// Divided by smallestScale this gives the longest side accepted, 1600 / 0.5 = 3200 board units.
// The refusal text in content spells out 3200, so it has to change along with either constant.
constexpr double longestPixels = 1600;
constexpr double smallestScale = 0.5;
// Counted in picture pixels, not board units; content divides it by the scale before adding it to
// the area.
constexpr double labelRoom = 56;

QList<QUuid> namedIDs(const JSONValue& input) { return BoardTools::uuids(BoardTools::strings(input.find(u"ids"))); }

} // namespace

QString truncatedText(double value)
{
    // Truncating -0.4 gives negative zero, which would print as "-0"; the comparison with 0
    // replaces it with plain 0. So -0.4 gives "0" and -12.7 gives "-12".
    const double cut = std::trunc(value);
    return QString::number(cut == 0 ? 0.0 : cut, 'f', 0);
}

JSONValue textBlock(const QString& text)
{
    return JSONValue(JSONObject{{QStringLiteral("type"), JSONValue(QStringLiteral("text"))},
                                {QStringLiteral("text"), JSONValue(text)}});
}

JSONValue imageBlock(const QByteArray& png)
{
    // Base64 is pure ASCII, so fromLatin1 loses nothing. The MIME type is fixed, so the bytes
    // passed in must already be encoded as PNG.
    return JSONValue(JSONObject{{QStringLiteral("type"), JSONValue(QStringLiteral("image"))},
                                {QStringLiteral("data"), JSONValue(QString::fromLatin1(png.toBase64()))},
                                {QStringLiteral("mimeType"), JSONValue(QStringLiteral("image/png"))}});
}

std::optional<QByteArray> png(const QImage& image)
{
    // A null image has no pixels to encode. Below, the QImage built over constBits only borrows
    // the buffer, and copy() gives the picture its own pixels.
    if (image.isNull())
        return std::nullopt;
    // Qt writes an image's text entries as PNG text chunks: a picture made over the same
    // pixels carries none.
    const QImage plain = image.textKeys().isEmpty()
                             ? image
                             : QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format())
                                   .copy();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !plain.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

std::optional<Rect> bounds(const JSONValue& input, const Board& board)
{
    // Once ids yields at least one id, x, y, w and h are not looked at, even if the ids lead to no
    // area.
    const QList<QUuid> ids = namedIDs(input);
    if (!ids.isEmpty()) {
        QList<QUuid> all = ids;
        // Keeps a frame listed twice in ids from having its descendants collected twice. Ids that
        // are unknown or not frames stay in the list but bring in nothing further.
        IdSet framesTaken;
        for (const QUuid& id : ids) {
            const BoardNode* node = board.node(id);
            if (!node || node->kind != NodeKind::frame || framesTaken.contains(id))
                continue;
            framesTaken.insert(id);
            for (const BoardNode& inside : board.descendants(id))
                all.append(inside.id);
        }
        return board.bounds(all);
    }
    const std::optional<double> x = BoardTools::number(input.find(u"x"));
    const std::optional<double> y = BoardTools::number(input.find(u"y"));
    const std::optional<double> w = BoardTools::number(input.find(u"w"));
    const std::optional<double> h = BoardTools::number(input.find(u"h"));
    // Written as !(w > 0) rather than w <= 0 so that NaN is refused too. x and y may be negative;
    // only the size must be positive.
    if (!x || !y || !w || !h || !(*w > 0) || !(*h > 0))
        return std::nullopt;
    return Rect(*x, *y, *w, *h);
}

void content(const JSONValue& input, const Board& board, const RenderFunction& render,
             const std::function<void(QList<JSONValue>)>& done)
{
    // The area is checked before the render function, so a call lacking both is told about its
    // arguments. An unset render function gets the general failure text instead of being called.
    std::optional<Rect> found = bounds(input, board);
    if (!found || !render) {
        if (!found)
            return done({textBlock(QStringLiteral(
                "ids（物の id。フレームは中身ごと）か、x・y・w・h（ボードの座標）で描く範囲を渡してください"))});
        return done({textBlock(QStringLiteral("描けませんでした"))});
    }
    Rect area = *found;
    const double longest = std::max(area.width(), area.height());
    // Small areas are never enlarged: a side of 800 keeps scale 1, 2000 gives 0.8 and 3200 gives
    // exactly 0.5, still accepted. A side of 4000 gives 0.4 and is refused below, where the
    // negated comparison also catches a NaN scale.
    const double scale = std::min(longestPixels / longest, 1.0);
    if (!(scale >= smallestScale))
        return done({textBlock(QStringLiteral("範囲が大きすぎます（") + truncatedText(area.width()) + QStringLiteral("×") +
                               truncatedText(area.height()) +
                               QStringLiteral("）。文字が読める大きさで描けるよう、長い辺 3200 "
                                              "以下の範囲（中の物の ids や x・y・w・h）に分けて見てください"))});
    // Only frames named directly in ids count here; a labelled frame that merely lies inside one
    // of them adds no room.
    bool labelled = false;
    for (const QUuid& id : namedIDs(input)) {
        const BoardNode* node = board.node(id);
        if (node && node->kind == NodeKind::frame && LayoutEngine::hasLabel(*node)) {
            labelled = true;
            break;
        }
    }
    if (labelled) {
        // The room goes on top after the scale is settled, so it does not count towards the size
        // limit. At scale 0.5 it is 56 / 0.5 = 112 board units, which come out as 56 pixels.
        const double room = labelRoom / scale;
        area = Rect(area.minX(), area.minY() - room, area.width(), area.height() + room);
    }
    const QString head = QStringLiteral("範囲 x ") + truncatedText(area.minX()) + QStringLiteral(" y ") +
                         truncatedText(area.minY()) + QStringLiteral(" 幅 ") + truncatedText(area.width()) +
                         QStringLiteral(" 高さ ") + truncatedText(area.height()) + QStringLiteral("（周りに余白 32）を ") +
                         QString::number(BoardTools::rounded(scale * 100)) + QStringLiteral("% で描いた（");
    // head and done are captured by copy, so the callback stays valid if render calls it after
    // content has returned.
    render(area, scale, [head, done](const RenderResult& result) {
        if (!result)
            return done({textBlock(QStringLiteral("描けませんでした：") + result.error())});
        const std::optional<QByteArray> bytes = png(*result);
        if (!bytes)
            return done({textBlock(QStringLiteral("描けませんでした"))});
        done({textBlock(head + QString::number(result->width()) + QStringLiteral("×") + QString::number(result->height()) +
                        QStringLiteral(" px）。人が見るのと同じ描き方")),
              imageBlock(*bytes)});
    });
}

} // namespace BoardRenderTool
} // namespace wexly
