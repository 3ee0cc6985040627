// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scm/PaintedButton.h"
#include "domain/core/TextControls.h"

#include <QtCore/QEvent>

#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace wexly::PaintedButton {

// Draws small rounded action buttons straight into a painter, keeps palette colours right when the
// appearance changes, and prepares code lines for drawing. Measuring and painting share one font,
// so a rectangle made from the measured width leaves 9 points on either side of the title. A
// tinted widget carries its light and dark colours in a dynamic property, and retinting picks one
// of the two from there, so no list of widgets is kept. The palette-change hook holds a flag while
// it retints, because setting a palette raises the same event again.
double width(const QString& title) { return QFontMetricsF(Theme::font(11, QFont::Medium)).horizontalAdvance(title) + 18; }

void paint(QPainter& painter, const QRectF& rect, const QString& title, bool primary, bool enabled, const QWidget* widget)
{
    // Save and restore keep the opacity, pen, brush and font from leaking into whatever the caller
    // paints next. A disabled button is dimmed as a whole, fill and title together.
    painter.save();
    painter.setOpacity(enabled ? 1.0 : 0.45);
    QColor fill = Theme::resolve(primary ? Theme::aiFill() : Theme::ink(), widget);
    if (!primary)
        fill.setAlphaF(0.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, 5, 5);
    painter.setPen(Theme::resolve(primary ? Theme::onAI() : Theme::text2(), widget));
    painter.setFont(Theme::font(11, QFont::Medium));
    painter.drawText(rect, Qt::AlignCenter, title);
    painter.restore();
}

namespace {

const char* const tintsProperty = "wexlyScmTints";

void applyTints(QWidget* widget)
{
    // An entry is a list of role, light colour and dark colour, in that order. Entries are applied
    // from first to last, so when a role was tinted twice the later colour wins.
    const QVariantList tints = widget->property(tintsProperty).toList();
    if (tints.isEmpty())
        return;
    const bool dark = Appearance::isDark(widget);
    QPalette palette = widget->palette();
    for (const QVariant& entry : tints) {
        const QVariantList parts = entry.toList();
        if (parts.size() == 3)
            palette.setColor(QPalette::ColorRole(parts[0].toInt()), (dark ? parts[2] : parts[1]).value<QColor>());
    }
    widget->setPalette(palette);
}

} // namespace

void tint(QWidget* widget, QPalette::ColorRole role, const ThemeColor& color, double alpha)
{
    QColor light = Theme::resolve(color, false);
    QColor dark = Theme::resolve(color, true);
    // The opacity multiplies the colour's own alpha: a colour at 0.5 tinted with 0.5 ends at 0.25.
    light.setAlphaF(light.alphaF() * alpha);
    dark.setAlphaF(dark.alphaF() * alpha);
    QVariantList tints = widget->property(tintsProperty).toList();
    tints.append(QVariant(QVariantList{int(role), light, dark}));
    widget->setProperty(tintsProperty, tints);
    applyTints(widget);
}

void retint(QWidget* root)
{
    // findChildren leaves out the root itself, so it is handled first.
    applyTints(root);
    for (QWidget* child : root->findChildren<QWidget*>())
        applyTints(child);
}

void followPalette(QWidget* root, const QEvent* event)
{
    static bool retinting = false;
    if (event->type() != QEvent::PaletteChange || retinting)
        return;
    retinting = true;
    retint(root);
    retinting = false;
}

QString codeText(const QString& text, int limit)
{
    // The limit counts characters before tabs are widened, so the result can be longer than the
    // limit.
    const bool cut = text.size() > limit;
    QString shown = cut ? text.left(limit) : text;
    // The line end of a CRLF file is no character of the line.
    if (!cut && shown.endsWith(u'\r'))
        shown.chop(1);
    // Tabs must be widened before the loop below, which would turn them into the replacement glyph
    // as control characters.
    shown.replace(u'\t', QStringLiteral("    "));
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control || isDirectionalFormatting(c.unicode()))
            c = QChar(0xFFFD);
    return cut ? shown + QStringLiteral("…") : shown;
}

} // namespace wexly::PaintedButton
