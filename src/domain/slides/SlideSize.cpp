// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/DeckStyle.h"
#include "domain/slides/SlideSize.h"

#include "domain/core/EnumNames.h"

namespace wexly {

namespace {

// Maps slide sizes, deck themes and deck accents to their stored names and back, and gives their
// labels and dimensions. Each name array serves three functions: toString(), the parser and the
// list of all cases. The helpers receive nothing but the array, so its order is what ties a name
// to its enumerator. A new enumerator needs its name at the matching position, and the switches
// below need a case for it.
const char* const slideSizeNames[] = {"16:9", "4:3", "a4-landscape", "a4-portrait", "a3-landscape", "square"};
const char* const deckThemeNames[] = {"light", "dark"};

} // namespace

QString toString(SlideSize size) { return enumName(size, slideSizeNames); }

std::optional<SlideSize> slideSizeFromString(QStringView text)
{
    // Left uninitialised on purpose: it is read only after enumFromName reports a match.
    SlideSize size;
    if (enumFromName(text, size, slideSizeNames))
        return size;
    return std::nullopt;
}

QString label(SlideSize size)
{
    switch (size) {
    case SlideSize::wide:
    case SlideSize::standard:
        // The ratio sizes show their stored name, "16:9" or "4:3", which needs no translation.
        return toString(size);
    case SlideSize::a4Landscape:
        return localizedText("A4 横");
    case SlideSize::a4Portrait:
        return localizedText("A4 縦");
    case SlideSize::a3Landscape:
        return localizedText("A3 横");
    case SlideSize::square:
        return localizedText("正方形");
    }
    return QString();
}

Size pointSize(SlideSize size)
{
    switch (size) {
    case SlideSize::wide:
        return {960, 540};
    case SlideSize::standard:
        return {960, 720};
    case SlideSize::a4Landscape:
        return {842, 595};
    case SlideSize::a4Portrait:
        return {595, 842};
    case SlideSize::a3Landscape:
        return {1191, 842};
    case SlideSize::square:
        return {720, 720};
    }
    // Falls back on the wide size for a value outside the enumerators, so the height is never 0
    // and aspect() can divide by it.
    return {960, 540};
}

double aspect(SlideSize size)
{
    // wide gives 960 / 540, about 1.78; a4Portrait gives 595 / 842, about 0.71.
    const Size s = pointSize(size);
    return s.width / s.height;
}

const QList<SlideSize>& allSlideSizes()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference.
    static const QList<SlideSize> sizes = enumCases<SlideSize>(slideSizeNames);
    return sizes;
}

QString toString(DeckTheme theme) { return enumName(theme, deckThemeNames); }

std::optional<DeckTheme> deckThemeFromString(QStringView text)
{
    DeckTheme theme;
    if (enumFromName(text, theme, deckThemeNames))
        return theme;
    return std::nullopt;
}

QString label(DeckTheme theme)
{
    // Anything other than dark is labelled as light.
    return theme == DeckTheme::dark ? localizedText("ダーク") : localizedText("ライト");
}

const QList<DeckTheme>& allDeckThemes()
{
    static const QList<DeckTheme> themes = enumCases<DeckTheme>(deckThemeNames);
    return themes;
}

namespace {
// Accent names, used like the two arrays above; the accent's label and colours live with the
// palette.
const char* const deckAccentNames[] = {"indigo", "green", "red", "orange", "teal", "ink"};
} // namespace

QString toString(DeckAccent accent) { return enumName(accent, deckAccentNames); }

std::optional<DeckAccent> deckAccentFromString(QStringView text)
{
    DeckAccent accent;
    // An unknown name gives nothing rather than a default accent, so the choice of a fallback
    // stays with the caller.
    if (enumFromName(text, accent, deckAccentNames))
        return accent;
    return std::nullopt;
}

const QList<DeckAccent>& allDeckAccents()
{
    static const QList<DeckAccent> accents = enumCases<DeckAccent>(deckAccentNames);
    return accents;
}

} // namespace wexly
