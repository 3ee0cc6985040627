// SPDX-License-Identifier: GPL-3.0-or-later
// A window outside the application that drags the files named on its command line as
// "text/uri-list" when pressed, the way a file manager does.
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace drag_source {

class Source final : public QWidget {
public:
    explicit Source(QList<QUrl> urls) : m_urls(std::move(urls)) { setWindowTitle(QStringLiteral("drag-source")); }

protected:
    void mousePressEvent(QMouseEvent*) override { m_pressed = true; }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressed || !(event->buttons() & Qt::LeftButton))
            return;
        m_pressed = false;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        drag->setMimeData(data);
        // The runner waits for this line before it moves on to the target: moves made before
        // the drag began reach no drop target.
        std::printf("dragging\n");
        std::fflush(stdout);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("dropped %d\n", int(done));
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
    bool m_pressed = false;
};

} // namespace drag_source

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i)
        urls.append(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
    drag_source::Source source(urls);
    source.setGeometry(1460, 200, 120, 120);
    source.show();
    return app.exec();
}
