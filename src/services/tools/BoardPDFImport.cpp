// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h"
#include "domain/core/Uuid.h"
#include "domain/session/SessionText.h"
#include "domain/slides/BoardSlides.h"
#include "services/images/PDFPages.h"
#include "services/tools/BoardEditing.h"
#include "services/tools/BoardToolHost.h"

#include <QtCore/QFileInfo>

namespace wexly::BoardTools {

// Takes a project-relative PDF path from the tool input, has the host place it on the board and
// reports the result as one sentence. The path, the form and the coordinates are checked before
// the host places anything, so a refusal there leaves the board as it was. After placing, the
// board is read back to find the new container and its slides or pages, whose ids go into the
// action row.
Outcome importPDF(const JSONValue& input, BoardToolHost& host, const Author& author)
{
    const auto refused = [](QString text) { return Outcome{std::move(text), true, {}, std::nullopt, std::nullopt}; };
    const JSONValue* pathValue = input.find(u"path");
    const QString path = pathValue && pathValue->isString() ? pathValue->string().trimmed() : QString();
    if (path.isEmpty())
        return refused(QStringLiteral("path（PDF のプロジェクトからの相対パス）が要ります"));
    // The ".." test looks at whole segments: "docs/../a.pdf" is refused, while "v1..2/a.pdf"
    // passes. The suffix is lowercased first, so "Report.PDF" passes too.
    if (path.startsWith(u'/') || path.split(u'/').contains(QStringLiteral("..")) ||
        QFileInfo(path).suffix().toLower() != u"pdf")
        return refused(QStringLiteral("プロジェクトの中の PDF を相対パスで渡してください: ") + path);
    // An excluded PDF reads exactly like a missing one.
    const std::optional<QString> file = PDFPages::importable(path, host.projectRoot(), host.excludedPatterns());
    if (!file || !QFileInfo(*file).isFile())
        return refused(QStringLiteral("そのファイルはありません: ") + path);
    const JSONValue* asValue = input.find(u"as");
    // Anything but the exact strings "deck" and "pages" falls back to "auto" without a refusal;
    // "Deck" does too, since the comparison is case-sensitive.
    QString as = QStringLiteral("auto");
    if (asValue && asValue->isString() && (asValue->string() == u"deck" || asValue->string() == u"pages"))
        as = asValue->string();
    if (const std::optional<QString> problem = coordinateProblem(input))
        return refused(*problem);
    const Point centre = host.visibleCenter();
    // Each coordinate falls back by itself: with x = 100 and no y, the point is (100, centre.y).
    const Point at{number(input.find(u"x")).value_or(centre.x), number(input.find(u"y")).value_or(centre.y)};

    const std::optional<PlacedPDF> placed = host.placePDF(path, as, at, author);
    const Board& board = host.board();
    // A refused placement and an id that the board does not hold both end as a null node, so one
    // check covers them.
    const BoardNode* node = placed ? board.node(placed->id) : nullptr;
    if (!node)
        return refused(QStringLiteral("PDF を置けませんでした（読めない PDF か、ボードを変えられない状態）: ") + path);
    if (!host.visibleBoardRect().contains(node->frame))
        host.focus({node->id});
    const QString* titleValue = node->props.findString(u"title");
    const QString title = titleValue && !titleValue->isEmpty() ? *titleValue : QStringLiteral("フレーム");
    QList<QUuid> ids{node->id};
    QString sentence;
    if (isDeck(*node)) {
        // The qualifier is needed: the local variable is already in scope in its own initializer
        // and hides the function.
        const QList<BoardNode> slides = wexly::slides(board, node->id);
        for (const BoardNode& slide : slides)
            ids.append(slide.id);
        sentence = QStringLiteral("資料「") + title + QStringLiteral("」（id ") + uuidString(node->id) +
                   QStringLiteral("）にスライド ") + QString::number(slides.size()) +
                   QStringLiteral(" 枚。各スライドの中身はそのページ（props の image・page）。カンペは notes に");
    } else {
        // Outside a deck, the direct children of the frame are counted as the pages.
        const QList<BoardNode> pages = board.children(node->id);
        for (const BoardNode& page : pages)
            ids.append(page.id);
        sentence = QStringLiteral("フレーム「") + title + QStringLiteral("」（id ") + uuidString(node->id) +
                   QStringLiteral("）にページの画像 ") + QString::number(pages.size()) + QStringLiteral(" 枚");
    }
    // The activity goes with the outcome, so undoing the agent's reply takes the PDF off again.
    return Outcome{QStringLiteral("PDF を置いた：") + sentence + QStringLiteral("。version ") +
                       QString::number(board.version),
                   false, {ActionRow::make(ActionRow::Kind::put, SessionText::localized("PDF を置く"), ids)},
                   placed->activityID, std::nullopt};
}

} // namespace wexly::BoardTools
