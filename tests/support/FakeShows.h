// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Windows, screens and pictures of a slide show as tests set them: one or two screens, a
// project window that settles at once or never, and picture caches that hold what the test
// puts there. Every call the show makes is logged with the shared clock's reading.

#include "models/project/ShowPictures.h"
#include "models/project/ShowWindows.h"
#include "services/platform/Clock.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace wexly::test {

inline QString rectText(const Rect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.origin.x).arg(r.origin.y).arg(r.size.width).arg(r.size.height);
}

class FakeShowWindows final : public ShowWindows {
public:
    QList<Screen> screenList{Screen{{0, 0, 1920, 1080}, {0, 25, 1920, 1055}}};
    int projectScreen = 0;
    int presenterScreen = -1;
    WindowState window{{100, 100, 1200, 800}, false, true};
    bool exists = true;
    bool restless = false; // the frame moves at every look: the window never settles
    double scale = 2;
    QStringList log;
    QList<qint64> times;        // the clock's reading of each log line
    std::function<void()> closed; // the show's presenterClosed, for a close by hand

    QList<Screen> screens() const override { return screenList; }
    int mainScreen() const override { return screenList.isEmpty() ? -1 : 0; }
    bool hasWindow() const override { return exists; }
    int screenOf(Which which) const override { return which == Which::project ? projectScreen : presenterScreen; }
    WindowState state() const override
    {
        if (restless)
            ++const_cast<FakeShowWindows*>(this)->window.frame.origin.x;
        return window;
    }
    void setFullScreen(bool on) override
    {
        window.fullScreen = on;
        note(on ? QStringLiteral("full screen") : QStringLiteral("windowed"));
    }
    void setFrame(Which which, const Rect& frame) override
    {
        const int screen = screenAt(frame);
        if (which == Which::project) {
            window.frame = frame;
            projectScreen = screen;
        } else {
            presenterScreen = screen;
        }
        note(QStringLiteral("%1 frame %2").arg(which == Which::project ? "project" : "presenter", rectText(frame)));
    }
    void raise() override { note(QStringLiteral("raise")); }
    void openPresenter(const Rect& frame) override
    {
        presenterScreen = screenAt(frame);
        note(QStringLiteral("presenter %1").arg(rectText(frame)));
    }
    void closePresenter() override
    {
        presenterScreen = -1;
        note(QStringLiteral("close presenter"));
    }
    void setKeyMonitor(bool on) override { note(on ? QStringLiteral("keys on") : QStringLiteral("keys off")); }
    QImage capture(const Rect& canvasRect) override
    {
        note(QStringLiteral("capture %1").arg(rectText(canvasRect)));
        QImage image(int(canvasRect.size.width), int(canvasRect.size.height), QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
    double backingScale() const override { return scale; }

    // The lines that start with `prefix`.
    QStringList lines(const QString& prefix) const
    {
        QStringList out;
        for (const QString& line : log)
            if (line.startsWith(prefix))
                out.append(line);
        return out;
    }
    qint64 timeOf(const QString& line) const
    {
        const qsizetype at = log.indexOf(line);
        return at < 0 ? -1 : times.at(at);
    }

private:
    void note(const QString& line)
    {
        log.append(line);
        times.append(Clock::shared().monotonicMs());
    }
    int screenAt(const Rect& frame) const
    {
        for (int i = 0; i < screenList.size(); ++i)
            if (screenList.at(i).frame.contains(frame.center()))
                return i;
        return -1;
    }
};

class FakeShowPictures final : public ShowPictures {
public:
    QSet<QString> renderedHTML;                 // by the key's fragment
    QHash<QString, Date> dates;                 // files that exist
    QSet<QString> cachedPaths;                  // decoded at any size
    QStringList log;                            // requests and loads, in order
    QList<std::function<void()>> pendingRenders; // renders that have not finished
    bool loadsFinish = true;                    // loads finish at once (caching the file)

    bool rendered(const SlideRenderKey& key) const override { return renderedHTML.contains(key.html); }
    void request(const SlideRenderKey& key, bool urgent) override
    {
        log.append(QStringLiteral("request %1%2").arg(key.html, urgent ? " urgent" : ""));
    }
    void whenRendered(const SlideRenderKey& key, std::function<void()> done) override
    {
        log.append(QStringLiteral("render %1").arg(key.html));
        pendingRenders.append(std::move(done));
    }
    std::optional<Date> modificationDate(const QString& path) const override
    {
        return dates.contains(path) ? std::optional<Date>(dates.value(path)) : std::nullopt;
    }
    bool cached(const QString& path, std::optional<qint64>, Date, double) const override
    {
        return cachedPaths.contains(path);
    }
    void load(const QString& path, std::optional<qint64> page, double pixels, bool urgent,
              std::function<void()> done) override
    {
        log.append(QStringLiteral("load %1#%2 %3%4")
                       .arg(path.section(QLatin1Char('/'), -1))
                       .arg(page.value_or(0))
                       .arg(pixels)
                       .arg(urgent ? " urgent" : ""));
        if (loadsFinish && dates.contains(path)) {
            cachedPaths.insert(path);
            done();
        }
    }
};

} // namespace wexly::test
