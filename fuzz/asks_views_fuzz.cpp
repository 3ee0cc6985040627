// SPDX-License-Identifier: GPL-3.0-or-later
// Board files with questions and actions, offscreen: every ask's view laid out in the states
// and flags the input picks, hit-tested on a grid and painted into a small image, its ticked
// answer joined; the asks' on-screen corners grouped into pins. Whatever a readable file
// holds, nothing crashes or hangs.
#include "domain/board/BoardFile.h"
#include "domain/board/BoardNode.h"
#include "domain/core/Date.h"
#include "ui/asks/AskPins.h"
#include "ui/asks/AskViews.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace asks_views_fuzz {

using namespace wexly;

namespace {

constexpr qsizetype maximumNodes = 60;

// A number from the input's bytes at an offset, wrapped into [lower, upper).
qint64 pick(const uint8_t* data, size_t size, size_t at, qint64 lower, qint64 upper)
{
    if (size == 0 || upper <= lower)
        return lower;
    const quint32 raw = quint32(data[at % size]) | quint32(data[(at + 1) % size]) << 8;
    return lower + qint64(raw % quint64(upper - lower));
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
    const Board& board = read.value();
    const Date now{double(pick(data, size, 1, 0, 900000000))};
    const double scale = 0.05 + double(pick(data, size, 3, 0, 400)) / 100.0;
    QImage image(160, 120, QImage::Format_ARGB32);
    QList<AskPins::Candidate> candidates;
    qsizetype seen = 0;
    for (const BoardNode& node : board.nodes) {
        if (node.kind != NodeKind::question && node.kind != NodeKind::action)
            continue;
        if (++seen > maximumNodes)
            break;
        candidates.append({node.id, Point{node.frame.minX() * scale, node.frame.minY() * scale}});
        const QStringList choices = AskQuestionView::shownChoices(node.props);
        AskViewState state;
        for (qsizetype i = 0; i < choices.size(); ++i)
            if (pick(data, size, 5 + size_t(i), 0, 2) == 1)
                state.picked.append(choices.at(i));
        if (pick(data, size, 7, 0, 3) == 1)
            state.draft = node.text();
        if (pick(data, size, 9, 0, 3) == 1)
            state.notice = node.text();
        (void)AskQuestionView::pickedAnswer(Asks::choices(node.props), state.picked);
        const quint32 bits = quint32(pick(data, size, 11, 0, 32));
        const AskViewFlags flags{bool(bits & 1), bool(bits & 2), bool(bits & 4), bool(bits & 8), bool(bits & 16)};
        const Size frame{std::clamp(node.frame.width(), 0.0, 4000.0), std::clamp(node.frame.height(), 0.0, 4000.0)};
        const AskViewLayout layout = askLayout(node, flags, state, frame, now);
        for (double y = 0; y < frame.height; y += std::max(8.0, frame.height / 12))
            for (double x = 0; x < frame.width; x += std::max(8.0, frame.width / 12))
                (void)layout.at(Point{x, y});
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(0.2, 0.2);
        paintAskLayout(painter, layout, bits & 1);
    }
    (void)AskPins::groups(candidates);
    return 0;
}

} // namespace asks_views_fuzz
