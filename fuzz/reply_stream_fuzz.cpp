// SPDX-License-Identifier: GPL-3.0-or-later
// Random Markdown streamed into the reply view in pieces, offscreen, as a reply grows in the
// transcript: the first byte sets the piece length (longer for long inputs), and now and then a piece takes text back
// (a reply shown again from the start). Each piece is shown within a time bound, and the view
// ends as if built from the whole text at once.
#include "ui/sessions/ReplyText.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace reply_stream_fuzz {

using namespace wexly;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A reply view in a column at a width, as a message holds it.
struct Held {
    QWidget holder;
    ReplyText* view;

    explicit Held(const QString& text)
    {
        auto* column = new QVBoxLayout(&holder);
        column->setContentsMargins(0, 0, 0, 0);
        view = new ReplyText(text, &holder);
        column->addWidget(view);
        holder.resize(240, 400);
        holder.show();
        settle();
    }
    void settle()
    {
        QLayout* column = holder.layout();
        column->invalidate();
        const int height = column->totalHeightForWidth(240);
        (void)column->totalHeightForWidth(233);
        holder.resize(240, std::max(1, height));
        column->activate();
        QCoreApplication::sendPostedEvents();
    }
    QList<QRect> places() const
    {
        QList<QRect> out;
        for (const QObject* child : view->children())
            if (const auto* widget = qobject_cast<const QWidget*>(child))
                out.append(widget->geometry());
        std::sort(out.begin(), out.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        return out;
    }
};

// Far above what a piece of these sizes takes; a piece that costs its whole reply again and
// again, or loops, stops here.
constexpr qint64 pieceLimitMs = 2000;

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
    if (size < 2 || size > 16384)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // At most about 200 pieces an input, so that each input stays quick.
    const qsizetype piece = std::max<qsizetype>(1 + data[0] % 64, text.size() / 200);
    Held streamed{QString()};
    QElapsedTimer clock;
    qsizetype end = 0;
    int back = 0;
    while (end < text.size()) {
        end = std::min(text.size(), end + piece);
        // Every seventh piece a few characters go back first, as a text shown again does.
        if (++back % 7 == 0 && end > 3) {
            streamed.view->setText(text.left(end - 3));
            streamed.settle();
        }
        clock.start();
        streamed.view->setText(text.left(end));
        streamed.settle();
        check(clock.elapsed() < pieceLimitMs);
    }
    check(streamed.view->text() == text);
    Held whole(text);
    check(streamed.places() == whole.places());
    check(streamed.holder.height() == whole.holder.height());
    return 0;
}

} // namespace reply_stream_fuzz
