// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt Widgets program does to show a window: a window of the project window's
// 1440×900 that, once its first frame is out, either appends a line to a file (as the
// application's "--trace start" does) or writes its own picture as PNG at the quality the
// application's snapshot writes. The start benchmark's baseline.
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

class Window final : public QWidget {
public:
    Window(QString path, bool picture) : m_path(std::move(path)), m_picture(picture) { resize(1440, 900); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(246, 246, 244));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("はじめてのボード"));
        if (m_painted)
            return;
        m_painted = true;
        // The next turn of the event loop: the frame has been flushed by then.
        QTimer::singleShot(0, this, [this] { m_picture ? writePicture() : writeLine(); });
    }

private:
    void writeLine()
    {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write("[trace:start] first frame\n");
    }

    void writePicture()
    {
        // As the application's snapshot does: the picture first, then the file; zlib level 1.
        const QPixmap picture = grab();
        QSaveFile file(m_path);
        if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG", 80))
            file.commit();
    }

    QString m_path;
    bool m_picture;
    bool m_painted = false;
};

} // namespace

// bench_first_paint --line FILE | bench_first_paint PICTURE.png
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2)
        return 2;
    const bool line = arguments[1] == QStringLiteral("--line");
    if (line && arguments.size() < 3)
        return 2;
    Window window(arguments[line ? 2 : 1], !line);
    window.show();
    return app.exec();
}
