// SPDX-License-Identifier: GPL-3.0-or-later
// Board files with comment threads, offscreen: every thread's place, state, footnotes and
// pin drawn; the tray's list; then replies, resolving, moves and deletions picked by the
// input's bytes, after each of which the board must still write a file that reads back with
// the same threads. Whatever a readable file holds, nothing crashes or hangs.
#include "domain/board/Board.h"
#include "domain/board/BoardFile.h"
#include "domain/comments/BoardComment.h"
#include "domain/core/Author.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "ui/comments/CommentPinShape.h"
#include "ui/comments/CommentPlacement.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cmath>
#include <cstdlib>

namespace comments_fuzz {

using namespace wexly;

namespace {

constexpr qsizetype maximumThreads = 40;
constexpr int maximumSteps = 24;

// A number from the input's bytes at an offset, wrapped into [0, upper).
qsizetype chosen(const uint8_t* data, size_t size, size_t at, qsizetype upper)
{
    if (size == 0 || upper <= 0)
        return 0;
    const quint32 raw = quint32(data[at % size]) | quint32(data[(at + 1) % size]) << 8;
    return qsizetype(raw % quint32(upper));
}

// The board written and read back holds the threads it had.
void checkRoundTrip(const Board& board)
{
    const std::optional<QByteArray> text = boardFileText(board);
    if (!text)
        return; // a board the file cannot hold is refused before it is written
    auto again = readBoard(*text);
    if (!again)
        std::abort();
    if (again.value().comments.size() != board.comments.size())
        std::abort();
    for (qsizetype i = 0; i < board.comments.size(); ++i)
        if (again.value().comments.at(i).id != board.comments.at(i).id
            || again.value().comments.at(i).messages.size() != board.comments.at(i).messages.size())
            std::abort();
}

} // namespace

int initialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    auto read = readBoard(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!read)
        return 0;
    Board board = std::move(read.value());
    if (board.comments.size() > maximumThreads)
        board.comments.resize(maximumThreads);
    const Author person = Author::human(QStringLiteral("佐藤"));
    BoardModel model(board, person, QStringLiteral("/tmp/project"), {});
    static QWidget* theme = new QWidget;
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);

    const auto look = [&] {
        for (const BoardComment& thread : model.board().comments) {
            const Point at = commentLocation(model, thread);
            (void)isFresh(model, thread);
            CommentPinShape pin;
            pin.author = thread.messages.isEmpty() ? std::nullopt : std::optional<Author>(thread.messages.constFirst().author);
            pin.count = int(std::min<qsizetype>(thread.messages.size(), 100000));
            pin.state = CommentPlacement::pinState(model, thread);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            pin.paint(painter, {std::isfinite(at.x) ? std::fmod(at.x, 32.0) : 0, 16}, theme);
        }
        (void)visibleComments(model);
        qsizetype rest = 0;
        (void)CommentPlacement::trayThreads(model, &rest);
        (void)CommentPlacement::highlightedTargets(model, std::nullopt);
    };
    look();

    for (int step = 0; step < maximumSteps; ++step) {
        const QList<BoardComment>& threads = model.board().comments;
        if (threads.isEmpty())
            break;
        const size_t at = size_t(step) * 5 + 3;
        const BoardComment& thread = threads.at(chosen(data, size, at, threads.size()));
        const QUuid id = thread.id;
        switch (chosen(data, size, at + 2, 6)) {
        case 0:
            replyToComment(model, id, QStringLiteral("返信 %1").arg(step), false);
            break;
        case 1:
            setCommentResolved(model, id, !thread.isResolved());
            break;
        case 2: {
            const double x = double(chosen(data, size, at + 3, 4000)) - 2000;
            moveComment(model, id, Point{x, x / 2});
            break;
        }
        case 3:
            if (!thread.messages.isEmpty())
                deleteCommentMessage(model, thread.messages.at(chosen(data, size, at + 4, thread.messages.size())).id, id);
            break;
        case 4:
            deleteComment(model, id);
            break;
        default:
            revealComment(model, id);
            break;
        }
        checkRoundTrip(model.board());
    }
    look();
    return 0;
}

} // namespace comments_fuzz
