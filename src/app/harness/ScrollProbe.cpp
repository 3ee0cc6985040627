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

// Each line is written into a buffer on the stack and copied into its string once: no
// argument chains, no strings for numbers or labels, and no conversions for the sort.
class Writer {
public:
    // Literals are copied with their length known here, so the copies are inlined.
    template <std::size_t N>
    Writer& operator<<(const char16_t (&text)[N])
    {
        char16_t* at = room(N - 1);
        std::copy_n(text, N - 1, at);
        m_size += N - 1;
        return *this;
    }
    Writer& operator<<(QStringView text)
    {
        char16_t* at = room(text.size());
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), at);
        m_size += text.size();
        return *this;
    }
    Writer& operator<<(char16_t c)
    {
        *room(1) = c;
        ++m_size;
        return *this;
    }
    // Truncated toward zero; values past the 64-bit range written at its ends.
    Writer& whole(double value)
    {
        if (!std::isfinite(value))
            return *this << u'0';
        const qint64 number = qint64(std::trunc(std::clamp(value, -9.0e18, 9.0e18)));
        char16_t digits[24];
        char16_t* const end = digits + std::size(digits);
        char16_t* at = end;
        // The clamp keeps the value away from the one that has no negation.
        quint64 rest = number < 0 ? quint64(-number) : quint64(number);
        do {
            *--at = char16_t(u'0' + rest % 10);
            rest /= 10;
        } while (rest);
        if (number < 0)
            *--at = u'-';
        return *this << QStringView(at, end);
    }
    Writer& quoted(QStringView text)
    {
        // Each character at most doubled, and the two quotes.
        char16_t* at = room(2 * text.size() + 2);
        char16_t* const start = at;
        *at++ = u'"';
        for (const QChar c : text) {
            if (c == u'"' || c == u'\\')
                *at++ = u'\\';
            *at++ = c.unicode();
        }
        *at++ = u'"';
        m_size += at - start;
        return *this;
    }

    qsizetype size() const { return m_size; }
    QStringView view(qsizetype from, qsizetype length) const { return QStringView(m_text.constData() + from, length); }
    QString text() const { return QString(reinterpret_cast<const QChar*>(m_text.constData()), m_size); }

private:
    // Where `count` more characters go; the buffer grows past the stack only for long area names.
    char16_t* room(qsizetype count)
    {
        if (m_size + count > m_text.size())
            m_text.resize(std::max(m_size + count, 2 * m_text.size()));
        return m_text.data() + m_size;
    }

    QVarLengthArray<char16_t, 256> m_text = QVarLengthArray<char16_t, 256>(256);
    qsizetype m_size = 0;
};

bool holdsSurrogate(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// "[…]" of each area's text, quoted, sorted by Unicode scalar values.
void writeAreas(Writer& out, const QHash<QString, Rect>& areas)
{
    // Every text in one buffer; the sort orders spans of it.
    Writer texts;
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 8> spans;
    bool surrogates = false;
    for (auto it = areas.cbegin(); it != areas.cend(); ++it) {
        const Rect r = it.value();
        const qsizetype from = texts.size();
        texts << it.key() << u": x ";
        texts.whole(r.minX()) << u'\u301C';
        texts.whole(r.maxX()) << u", y ";
        texts.whole(r.minY()) << u'\u301C';
        texts.whole(r.maxY());
        spans.append({from, texts.size() - from});
        surrogates = surrogates || holdsSurrogate(it.key());
    }
    const auto view = [&texts](const std::pair<qsizetype, qsizetype>& span) {
        return texts.view(span.first, span.second);
    };
    // Without surrogates, UTF-16 order is the scalar order; with them, UTF-16 order breaks
    // past the basic plane and lone halves read as replacements, so the scalars are compared.
    if (surrogates)
        std::sort(spans.begin(), spans.end(),
                  [&](const auto& a, const auto& b) { return view(a).toUcs4() < view(b).toUcs4(); });
    else
        std::sort(spans.begin(), spans.end(),
                  [&](const auto& a, const auto& b) { return view(a).compare(view(b)) < 0; });
    out << u'[';
    for (qsizetype i = 0; i < spans.size(); ++i) {
        if (i)
            out << u", ";
        out.quoted(view(spans[i]));
    }
    out << u']';
}

} // namespace

QStringList lines(const WindowLayout& layout, QSize size)
{
    const double width = size.width();
    const double height = size.height();
    const PanelLayout panels = layout.current();
    QStringList out;
    out.reserve(5);
    {
        Writer window;
        window << u"[scroll] 窓 ";
        window.whole(width) << u'×';
        window.whole(height) << u"、登録された浮く層 ";
        writeAreas(window, layout.scrollExclusions);
        window << u'\n';
        out.append(window.text());
    }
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
    // All four answered in one pass over the areas.
    Point at[std::size(points)];
    bool receives[std::size(points)];
    for (std::size_t i = 0; i < std::size(points); ++i)
        at[i] = Point{points[i].x, y};
    layout.canvasReceivesScroll(at, receives);
    for (std::size_t i = 0; i < std::size(points); ++i) {
        Writer line;
        line << u"[scroll] " << points[i].label << u'（';
        line.whole(points[i].x) << u", ";
        line.whole(y) << u"）→ キャンバスが"
                      << (receives[i] ? QStringView(u"受け取る") : QStringView(u"受け取らない（パネルがスクロールする）"))
                      << u'\n';
        out.append(line.text());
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
