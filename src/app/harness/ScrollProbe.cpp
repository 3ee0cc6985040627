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
#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace wexly::ScrollProbe {

namespace {

// The lines are built by appending into buffers reserved up front: no argument chains, no
// number or label strings of their own, and no conversions for the sort.

// Truncated toward zero; values past the 64-bit range written at its ends.
void appendWhole(QString& out, double value)
{
    if (!std::isfinite(value)) {
        out += u'0';
        return;
    }
    const qint64 whole = qint64(std::trunc(std::clamp(value, -9.0e18, 9.0e18)));
    char16_t digits[24];
    char16_t* end = digits + std::size(digits);
    char16_t* at = end;
    // The clamp keeps the value away from the one that has no negation.
    quint64 rest = whole < 0 ? quint64(-whole) : quint64(whole);
    do {
        *--at = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (whole < 0)
        *--at = u'-';
    out.append(QStringView(at, end));
}

void appendQuoted(QString& out, QStringView text)
{
    out += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    out += u'"';
}

bool holdsSurrogate(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// "[…]" of each area's text, quoted, sorted by Unicode scalar values.
void appendAreas(QString& out, const QHash<QString, Rect>& areas)
{
    if (areas.isEmpty()) {
        out += u"[]";
        return;
    }
    // Every text in one buffer; the sort orders views into it.
    QString texts;
    texts.reserve(areas.size() * 48);
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 8> spans;
    bool surrogates = false;
    for (auto it = areas.cbegin(); it != areas.cend(); ++it) {
        const Rect r = it.value();
        const qsizetype from = texts.size();
        texts += it.key();
        texts += u": x ";
        appendWhole(texts, r.minX());
        texts += QChar(0x301C);
        appendWhole(texts, r.maxX());
        texts += u", y ";
        appendWhole(texts, r.minY());
        texts += QChar(0x301C);
        appendWhole(texts, r.maxY());
        spans.append({from, texts.size() - from});
        surrogates = surrogates || holdsSurrogate(it.key());
    }
    const auto view = [&texts](const std::pair<qsizetype, qsizetype>& span) {
        return QStringView(texts).sliced(span.first, span.second);
    };
    // Without surrogates, UTF-16 order is the scalar order; with them, UTF-16 order breaks
    // past the basic plane and lone halves read as replacements, so the scalars are compared.
    if (surrogates)
        std::sort(spans.begin(), spans.end(),
                  [&](const auto& a, const auto& b) { return view(a).toUcs4() < view(b).toUcs4(); });
    else
        std::sort(spans.begin(), spans.end(),
                  [&](const auto& a, const auto& b) { return view(a).compare(view(b)) < 0; });
    out.reserve(out.size() + texts.size() + 4 * areas.size() + 2);
    out += u'[';
    for (qsizetype i = 0; i < spans.size(); ++i) {
        if (i)
            out += u", ";
        appendQuoted(out, view(spans[i]));
    }
    out += u']';
}

} // namespace

QStringList lines(const WindowLayout& layout, QSize size)
{
    const double width = size.width();
    const double height = size.height();
    const PanelLayout panels = layout.current();
    QStringList out;
    out.reserve(5);
    QString window;
    window.reserve(64);
    window += u"[scroll] 窓 ";
    appendWhole(window, width);
    window += u'×';
    appendWhole(window, height);
    window += u"、登録された浮く層 ";
    appendAreas(window, layout.scrollExclusions);
    window += u'\n';
    out.append(std::move(window));
    const struct {
        QStringView label;
        double x;
    } points[] = {
        {u"右パネルの中", width - 8 - panels.rightWidth / 2},
        {u"左パネルの中", panels.leftWidth / 2 + 8},
        {u"キャンバス", width / 2},
        {u"左パネルの縁のすぐ外", panels.leftWidth + 12},
    };
    const double y = height / 2;
    for (const auto& point : points) {
        const bool receives = layout.canvasReceivesScroll(Point{point.x, y});
        QString line;
        line.reserve(64);
        line += u"[scroll] ";
        line += point.label;
        line += u'（';
        appendWhole(line, point.x);
        line += u", ";
        appendWhole(line, y);
        line += u"）→ キャンバスが";
        line += receives ? QStringView(u"受け取る") : QStringView(u"受け取らない（パネルがスクロールする）");
        line += u'\n';
        out.append(std::move(line));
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
