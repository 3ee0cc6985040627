// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/ShapeReport.h"

#include "domain/board/BoardNode.h"
#include "domain/geometry/ReportNumbers.h"

#include <QtCore/QTextBoundaryFinder>


namespace wexly {

namespace {

// Turns a finished ShapeReport into the lines handed to the agent, and derives the short names and
// label sizes that go with it. Names are cut from the first non-empty line, and both names and
// label widths are counted in graphemes, so a combined character is never split. The text method
// only reads the stored counts, so they must be filled in before it runs.
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029: return true;
    default: return false;
    }
}

// The first non-empty line; a CR LF pair splits once, like any other break.
QStringView firstLine(QStringView text)
{
    qsizetype start = 0;
    // The index runs one past the last character so that a final line without a break is still
    // returned; the size test comes first and keeps text[i] in range.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text[i])) {
            // Empty stretches are skipped: for CR LF followed by "AB", start moves to 1, then 2,
            // and "AB" is returned.
            if (i > start)
                return text.sliced(start, i - start);
            start = i + 1;
        }
    }
    return {};
}

using ReportNumbers::oneDecimal;
using ReportNumbers::whole;

} // namespace

QString ShapeReport::name(const BoardNode& node)
{
    const bool frame = node.kind == NodeKind::frame;
    // The string must stay in a local, because piece and the finder both read its buffer without
    // copying it.
    const QString source = frame ? node.title() : node.text();
    const QStringView piece = firstLine(source);
    if (piece.isEmpty())
        return frame ? QStringLiteral("名前のないフレーム") : toString(node.kind);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece.constData(), piece.size());
    qsizetype count = 0, cut20 = 0;
    while (finder.toNextBoundary() >= 0) {
        ++count;
        // The cut after 20 graphemes is only remembered here. It is used once a 21st turns up, so
        // a name of exactly 20 stays whole and a longer one becomes 20 plus the ellipsis.
        if (count == 20)
            cut20 = finder.position();
        if (count >= 21)
            return piece.first(cut20).toString() + QStringLiteral("…");
    }
    return piece.toString();
}

// An estimate without font metrics: a base width of 16 plus 7 or 13 per grapheme, at a fixed
// height of 22. "AB形" gives 16 + 7 + 7 + 13 = 43, and an empty label 16.
Size ShapeReport::edgeLabelSize(const QString& label)
{
    // Per user-perceived character: a CR LF pair is one ASCII character.
    double width = 16;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, label);
    qsizetype from = 0;
    while (true) {
        const qsizetype to = finder.toNextBoundary();
        if (to < 0)
            break;
        const QStringView cluster = QStringView(label).sliced(from, to - from);
        // CR LF is one cluster of two code units, so the size test alone would count it as wide.
        const bool ascii = cluster == u"\r\n" || (cluster.size() == 1 && cluster[0].unicode() < 0x80);
        width += ascii ? 7 : 13;
        from = to;
    }
    return {width, 22};
}

QString ShapeReport::text() const
{
    QStringList lines{QStringLiteral("形:")};
    for (const Outer& o : outers) {
        // Height per unit of width, so 800 by 600 gives 0.75; a zero width yields 0 instead of a
        // division by zero.
        const double r = o.size.width > 0 ? o.size.height / o.size.width : 0;
        QStringList parts{QStringLiteral("フレーム %1（入れ子 %2 段）").arg(o.frames).arg(o.depth)};
        if (o.boxes > 0)
            parts.append(QStringLiteral("カード %1").arg(o.boxes));
        if (o.notes > 0)
            parts.append(QStringLiteral("付箋 %1").arg(o.notes));
        if (o.others > 0)
            parts.append(QStringLiteral("その他 %1").arg(o.others));
        // The title is concatenated rather than passed through arg, so a "%1" inside it stays as
        // typed.
        lines.append(QStringLiteral("- 「") + o.title + QStringLiteral("」幅 ") + whole(o.size.width) +
                     QStringLiteral(" × 高さ ") + whole(o.size.height) + QStringLiteral("（縦横比 1:") + oneDecimal(r) +
                     QStringLiteral("）、") + parts.join(QStringLiteral("、")));
    }
    if (looseTopLevel > 0)
        lines.append(QStringLiteral("- フレームの外に置いた要素 %1").arg(looseTopLevel));
    if (crampedNotes > 0)
        lines.append(QStringLiteral("- 本文が入り切らない付箋 %1").arg(crampedNotes));
    if (crampedTexts > 0)
        lines.append(QStringLiteral("- 枠に収まらない文字 %1").arg(crampedTexts));
    // Written even when every count is zero, unlike the optional lines above.
    lines.append(QStringLiteral("- 重なり %1、はみ出し %2、名前の重なり %3、ラベルが置けない線 %4、横切る線 %5")
                     .arg(overlaps)
                     .arg(outOfBounds)
                     .arg(labelClashes)
                     .arg(crampedEdgeLabels)
                     .arg(crossingEdges));
    if (!warnings.isEmpty()) {
        lines.append(QStringLiteral("注意:"));
        for (const QString& w : warnings)
            lines.append(QStringLiteral("- ") + w);
    }
    return lines.join(u'\n');
}

} // namespace wexly
