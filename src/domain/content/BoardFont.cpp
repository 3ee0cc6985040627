// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/BoardFont.h"

#include <QtCore/QHash>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace wexly {

namespace {

// Turns a board font case into a Qt font and back, with the stored names and menu labels of the
// cases beside it. For nsFont, families gives the names that boards carry, installedFamily maps
// each to its replacement and asks the font database through a shared, locked table of answers,
// and makeFont builds the result; when nothing is installed, the system font stays. boardFontOf
// goes the other way by the start of the family name. So the mapping table, families and
// boardFontOf must agree: a replacement whose prefix boardFontOf does not know reads back as sans,
// unless it is fixed pitch.
const QString systemFamily = QStringLiteral("Noto Sans CJK JP");
const QString monospacedFamily = QStringLiteral("Noto Sans Mono CJK JP");

// The families boards name, and the installed fonts that stand for them.
QString mappedFamily(const QString& name)
{
    static const QHash<QString, QString> map{
        {QStringLiteral("Hiragino Mincho ProN"), QStringLiteral("Noto Serif CJK JP")},
        {QStringLiteral("Hiragino Maru Gothic ProN"), QStringLiteral("MotoyaLMaru")},
        {QStringLiteral("Klee"), QStringLiteral("Klee One")},
    };
    // A name outside the table passes through unchanged, so the name of an installed family works
    // directly.
    return map.value(name, name);
}

// Asking the font database is slow next to a hash lookup, and fonts do not come and go
// while the program runs.
bool hasFamily(const QString& family)
{
    static std::mutex mutex;
    static QHash<QString, bool> known;
    {
        // The lock is let go before the font database is asked. Two threads may then both ask
        // about a new family, and the later insert simply replaces the earlier answer.
        const std::lock_guard lock(mutex);
        const auto it = known.constFind(family);
        if (it != known.constEnd())
            return *it;
    }
    const bool found = QFontDatabase::hasFamily(family);
    const std::lock_guard lock(mutex);
    known.insert(family, found);
    return found;
}

QFont makeFont(const QString& family, double size, QFont::Weight weight, bool italic)
{
    QFont font(family);
    font.setPointSizeF(fontPointSize(size));
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

} // namespace

QString toString(BoardFont font)
{
    switch (font) {
    case BoardFont::sans:
        return QStringLiteral("sans");
    case BoardFont::serif:
        return QStringLiteral("serif");
    case BoardFont::rounded:
        return QStringLiteral("rounded");
    case BoardFont::mono:
        return QStringLiteral("mono");
    case BoardFont::hand:
        return QStringLiteral("hand");
    }
    return {};
}

bool fromString(QStringView text, BoardFont& out)
{
    // Names are compared with what toString writes, so reading and writing cannot drift apart.
    // Without a match, out keeps its value.
    for (BoardFont font : allBoardFonts()) {
        if (text == toString(font)) {
            out = font;
            return true;
        }
    }
    return false;
}

std::optional<BoardFont> boardFontFromString(QStringView text)
{
    BoardFont font;
    // The local font has no value until fromString succeeds, so it may be read only after this
    // test.
    if (!fromString(text, font))
        return std::nullopt;
    return font;
}

const QList<BoardFont>& allBoardFonts()
{
    static const QList<BoardFont> fonts{BoardFont::sans, BoardFont::serif, BoardFont::rounded, BoardFont::mono,
                                        BoardFont::hand};
    return fonts;
}

QString label(BoardFont font)
{
    switch (font) {
    case BoardFont::sans:
        return QStringLiteral("ゴシック");
    case BoardFont::serif:
        return QStringLiteral("明朝");
    case BoardFont::rounded:
        return QStringLiteral("丸ゴシック");
    case BoardFont::mono:
        return QStringLiteral("等幅");
    case BoardFont::hand:
        return QStringLiteral("手書き風");
    }
    return {};
}

QStringList families(BoardFont font)
{
    switch (font) {
    case BoardFont::serif:
        return {QStringLiteral("Hiragino Mincho ProN")};
    case BoardFont::rounded:
        return {QStringLiteral("Hiragino Maru Gothic ProN")};
    case BoardFont::hand:
        return {QStringLiteral("Klee")};
    case BoardFont::sans:
    case BoardFont::mono:
        break;
    }
    return {};
}

double fontPointSize(double size)
{
    // Qt takes only point sizes above zero, so zero, negative, infinite and NaN sizes all become
    // 1. A size of 5000 is cut to 4000 below.
    if (!std::isfinite(size) || size <= 0)
        return 1;
    return std::min(size, 4000.0);
}

QFont systemFont(double size, QFont::Weight weight) { return makeFont(systemFamily, size, weight, false); }

QFont monospacedSystemFont(double size, QFont::Weight weight)
{
    QFont font = makeFont(monospacedFamily, size, weight, false);
    font.setFixedPitch(true);
    return font;
}

std::optional<QString> installedFamily(const QString& name)
{
    const QString family = mappedFamily(name);
    if (family.isEmpty() || !hasFamily(family))
        return std::nullopt;
    return family;
}

QFont nsFont(BoardFont boardFont, double size, QFont::Weight weight, bool italic)
{
    QFont font;
    if (boardFont == BoardFont::mono) {
        font = monospacedSystemFont(size, weight);
    } else {
        // The system font is set first, so it is what remains when the loop finds no installed
        // family. For sans the list is empty and the loop does nothing.
        font = systemFont(size, weight);
        for (const QString& name : families(boardFont)) {
            if (const auto family = installedFamily(name)) {
                // These families come in regular and bold faces only.
                font = makeFont(*family, size, weight >= QFont::DemiBold ? QFont::Bold : QFont::Normal, false);
                break;
            }
        }
    }
    // Qt slants a family that has no italic face itself.
    font.setItalic(italic);
    return font;
}

BoardFont boardFontOf(const QFont& font)
{
    const QString family = font.family();
    if (family.startsWith(u"Hiragino Mincho") || family.startsWith(u"Noto Serif CJK"))
        return BoardFont::serif;
    if (family.startsWith(u"Hiragino Maru") || family.startsWith(u"MotoyaLMaru"))
        return BoardFont::rounded;
    if (family.startsWith(u"Klee"))
        return BoardFont::hand;
    // Fixed pitch is tested after the named families, so a serif, rounded or hand font with that
    // flag set still keeps its own case.
    if (font.fixedPitch() || family.startsWith(u"Noto Sans Mono"))
        return BoardFont::mono;
    return BoardFont::sans;
}

} // namespace wexly
