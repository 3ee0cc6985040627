// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Environment.h"

#include <QtWidgets/QWidget>

namespace wexly {

namespace {

// Keeps inherited values as dynamic properties on the widgets themselves: a read climbs the
// parents until one holds the key, a write stores it on one widget and repaints everything below.
constexpr const char* glassStyleKey = "wexlyGlassStyle";
constexpr const char* compactBandKey = "wexlyCompactBand";

} // namespace

QVariant Environment::value(const QWidget* widget, const char* key)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant held = w->property(key);
        if (held.isValid())
            return held;
    }
    return {};
}

void Environment::setValue(QWidget* widget, const char* key, const QVariant& value)
{
    // An equal value ends here, without a repaint.
    if (widget->property(key) == value)
        return;
    // An invalid value removes the property, so the widget inherits again; a stored false is still
    // valid and hides an ancestor's true.
    widget->setProperty(key, value);
    widget->update();
    // findChildren searches recursively, so deeper descendants are repainted too.
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->update();
}

GlassStyle glassStyle(const QWidget* widget)
{
    const QVariant held = Environment::value(widget, glassStyleKey);
    return held.isValid() ? GlassStyle(held.toInt()) : GlassStyle::regular;
}

void setGlassStyle(QWidget* widget, GlassStyle style) { Environment::setValue(widget, glassStyleKey, int(style)); }

bool compactBand(const QWidget* widget) { return Environment::value(widget, compactBandKey).toBool(); }

void setCompactBand(QWidget* widget, bool compact) { Environment::setValue(widget, compactBandKey, compact); }

} // namespace wexly
