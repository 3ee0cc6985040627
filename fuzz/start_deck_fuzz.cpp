// SPDX-License-Identifier: GPL-3.0-or-later
// The starter deck's choice of cards and the start panel's grid over any query and facts, and
// the starter drawings drawn into any rectangle (zero, huge, not a number): bounded results,
// no crash.
#include "domain/project/ProjectFacts.h"
#include "domain/project/Starter.h"
#include "ui/start/OriginView.h"
#include "ui/start/StarterDeck.h"
#include "ui/start/StarterGlyph.h"

#include <QtCore/QByteArray>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstring>

namespace start_deck_fuzz {

using namespace wexly;

int initialize(int* argc, char*** argv)
{
    // This must come before the application is constructed, as Qt picks its platform plugin then;
    // without it a display could be needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is created once and never deleted, so it serves all later inputs.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    // The fixed header takes 20 bytes: flags, goal, two doubles of 8 bytes, form and files. An
    // input of exactly 20 bytes leaves an empty query.
    if (size < 20)
        return 0;
    const uint8_t flags = data[0];
    const uint8_t goalByte = data[1];
    double rect[2];
    // Copying avoids a misaligned read at offset 2 and lets through any bit pattern, including NaN
    // and infinity.
    std::memcpy(rect, data + 2, sizeof rect);
    const uint8_t formByte = data[18];
    const uint8_t files = data[19];
    const QString query = QString::fromUtf8(reinterpret_cast<const char*>(data + 20), qsizetype(size - 20));

    // Some bits serve twice: bit 0 also selects the origin style and bit 1 is also passed to the
    // glyph painter, so those choices do not vary independently.
    ProjectFacts facts;
    facts.hasKey = flags & 1;
    facts.hasGit = flags & 2;
    facts.isDirty = flags & 4;
    facts.hasUI = flags & 8;
    facts.hasDatabase = flags & 16;
    facts.hasResearch = flags & 32;
    facts.hasHumanNotes = flags & 64;
    facts.codeFiles = files;
    facts.documentFiles = files / 2;
    if (flags & 128)
        facts.languages = {query.left(8)};
    const QList<Starter::Goal> goals = allCases<Starter::Goal>();
    // A byte past the end of the list means no goal, which is the case the limit of six cards
    // below applies to.
    const std::optional<Starter::Goal> goal =
        goalByte < goals.size() ? std::optional<Starter::Goal>(goals[goalByte]) : std::nullopt;
    const StarterDeckRules::Style style =
        flags & 1 ? StarterDeckRules::Style::origin : StarterDeckRules::Style::panel;
    const QList<Starter> shown = StarterDeckRules::shown([&facts] { return facts; }, style, query, goal);
    if (!goal && shown.size() > 6)
        __builtin_trap();
    for (const Starter& s : shown)
        (void)StarterDeckRules::needsKey(facts, s);
    const double width = OriginView::panelWidth(rect[0]);
    // The range is tested in negated form so that NaN traps as well; asking for width < 320 or
    // width > 600 would let it pass.
    if (!(width >= 320 && width <= 600))
        __builtin_trap();
    (void)OriginView::columns(width);
    (void)OriginView::topInset(rect[1]);

    const QList<StarterForm> forms = allCases<StarterForm>();
    // A new QImage has uninitialised pixels, hence the fill. The painter is declared after the
    // image and so is destroyed before it.
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    StarterGlyph::paint(painter, QRectF(0, 0, rect[0], rect[1]), forms[formByte % forms.size()], flags & 2);
    return 0;
}

} // namespace start_deck_fuzz
