// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt Widgets program does to show a window: a window of the project window's
// 1440×900 that writes its own picture as PNG right after its first paint, at the quality the
// application's snapshot writes. The start benchmark's baseline.
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

class Window final : public QWidget {
public:
    explicit Window(QString path) : m_path(std::move(path)) { resize(1440, 900); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(246, 246, 244));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("はじめてのボード"));
        if (m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            QSaveFile file(m_path);
            // The application's snapshot quality: zlib level 1.
            if (file.open(QIODevice::WriteOnly) && grab().save(&file, "PNG", 80))
                file.commit();
        });
    }

private:
    QString m_path;
    bool m_painted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Window window(QString::fromLocal8Bit(argv[1]));
    window.show();
    return app.exec();
}
