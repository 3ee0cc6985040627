// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/harness/ScrollProbe.h"

#include "app/harness/DebugSnapshot.h"
#include "app/harness/HarnessHost.h"
#include "app/harness/HarnessTasks.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>

namespace wexly::ScrollProbe {

namespace {

// Truncated toward zero; values past the 64-bit range written at its ends.
QString scrollWhole(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double cut = std::trunc(std::clamp(value, -9.0e18, 9.0e18));
    return QString::number(qint64(cut));
}

QString scrollQuoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

QString scrollAreas(const QHash<QString, Rect>& areas)
{
    QStringList texts;
    for (auto it = areas.cbegin(); it != areas.cend(); ++it) {
        const Rect r = it.value();
        texts.append(it.key() + QStringLiteral(": x ") + scrollWhole(r.minX()) + QChar(0x301C) + scrollWhole(r.maxX())
                     + QStringLiteral(", y ") + scrollWhole(r.minY()) + QChar(0x301C) + scrollWhole(r.maxY()));
    }
    // By Unicode scalar values, which UTF-16 order breaks past the basic plane.
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    QString list = QStringLiteral("[");
    for (qsizetype i = 0; i < texts.size(); ++i)
        list += (i ? QStringLiteral(", ") : QString()) + scrollQuoted(texts[i]);
    return list + u']';
}

} // namespace

QStringList lines(const WindowLayout& layout, QSize size)
{
    const double width = size.width();
    const double height = size.height();
    const PanelLayout panels = layout.current();
    QStringList out{QStringLiteral("[scroll] 窓 %1×%2、登録された浮く層 %3\n")
                        .arg(scrollWhole(width), scrollWhole(height), scrollAreas(layout.scrollExclusions))};
    const struct {
        const char* label;
        double x;
    } points[] = {
        {"右パネルの中", width - 8 - panels.rightWidth / 2},
        {"左パネルの中", panels.leftWidth / 2 + 8},
        {"キャンバス", width / 2},
        {"左パネルの縁のすぐ外", panels.leftWidth + 12},
    };
    const double y = height / 2;
    for (const auto& point : points) {
        const bool receives = layout.canvasReceivesScroll(Point{point.x, y});
        out.append(QStringLiteral("[scroll] %1（%2, %3）→ キャンバスが%4\n")
                       .arg(QString::fromUtf8(point.label), scrollWhole(point.x), scrollWhole(y),
                            receives ? QStringLiteral("受け取る") : QStringLiteral("受け取らない（パネルがスクロールする）")));
    }
    return out;
}

void run(ProjectModel& model, HarnessHost& host)
{
    QPointer<ProjectModel> owner = &model;
    HarnessHost* shell = &host;
    HarnessTasks::after(1500, [owner, shell] {
        if (!owner)
            return;
        const QString title = QFileInfo(QDir::cleanPath(owner->project().rootURL)).fileName();
        for (const HarnessWindow& window : shell->windows()) {
            if (!window.visible || window.title != title)
                continue;
            for (const QString& line : lines(owner->layout(), window.content))
                DebugSnapshot::log(line);
            return;
        }
    });
}

} // namespace wexly::ScrollProbe
