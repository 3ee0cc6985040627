// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingAnchor.h"

#include "services/platform/Clock.h"
#include "ui/design/Motion.h"
#include "ui/design/Theme.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace wexly {

namespace {
// Fade steps: about one a frame.
constexpr int anchorFrameMs = 16;
} // namespace

void SettingsHighlight::setKey(const std::optional<QString>& key)
{
    // Clearing the key leaves the generation alone but still emits; check() then finds no matching
    // key, and a glow already running plays out. The first key makes the generation 1, which
    // differs from an anchor's initial 0.
    m_key = key;
    if (key)
        ++m_generation;
    emit changed();
}

SettingsHighlight* SettingsHighlight::of(const QWidget* widget)
{
    // Direct children only, so a highlight held deeper in a sibling branch is not picked up.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* highlight = w->findChild<SettingsHighlight*>(QString(), Qt::FindDirectChildrenOnly))
            return highlight;
    return nullptr;
}

SettingAnchor::SettingAnchor(QWidget* target, QString key) : QObject(target), m_key(std::move(key))
{
    setObjectName(QStringLiteral("settingAnchor"));
    target->installEventFilter(this);
}

SettingAnchor::~SettingAnchor() = default;

SettingAnchor* SettingAnchor::attach(QWidget* target, const QString& key)
{
    // A widget carries one anchor: a second call returns the first, which keeps its own key.
    if (SettingAnchor* existing = of(target))
        return existing;
    return new SettingAnchor(target, key);
}

SettingAnchor* SettingAnchor::of(const QWidget* widget)
{
    return widget ? widget->findChild<SettingAnchor*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* SettingAnchor::find(const QWidget* root, const QString& key)
{
    if (!root)
        return nullptr;
    for (SettingAnchor* anchor : root->findChildren<SettingAnchor*>())
        if (anchor->key() == key)
            return anchor->target();
    return nullptr;
}

// The cast holds because the constructor accepts only a widget as parent.
QWidget* SettingAnchor::target() const { return static_cast<QWidget*>(parent()); }

double SettingAnchor::glow() const
{
    if (m_glowStart < 0)
        return 0;
    const qint64 elapsed = Clock::shared().monotonicMs() - m_glowStart;
    if (elapsed < holdMs)
        return 1;
    if (elapsed >= holdMs + fadeMs)
        return 0;
    // The curve counts in seconds from the end of the hold: at 1900 ms elapsed it is asked for
    // 0.3, and from 2200 ms the glow is 0.
    return 1 - Curve::easeOut(fadeMs / 1000.0).progress(double(elapsed - holdMs) / 1000.0);
}

void SettingAnchor::connectHighlight()
{
    SettingsHighlight* highlight = SettingsHighlight::of(target());
    if (highlight == m_highlight)
        return;
    // A row moved under another highlight must stop hearing the old one.
    if (m_highlight)
        disconnect(m_highlight, nullptr, this, nullptr);
    m_highlight = highlight;
    if (highlight)
        connect(highlight, &SettingsHighlight::changed, this, &SettingAnchor::check);
}

void SettingAnchor::check()
{
    if (!m_highlight || m_highlight->key() != m_key || m_usedGeneration == m_highlight->generation())
        return;
    // A row out of sight waits until it is shown.
    if (!target()->isVisible())
        return;
    // Marked only after the visibility test, so a hidden row keeps its turn for the next Show
    // event.
    m_usedGeneration = m_highlight->generation();
    startGlow();
}

void SettingAnchor::startGlow()
{
    m_glowStart = Clock::shared().monotonicMs();
    target()->update();
    // The tint is constant during the hold, so repainting by frame starts only once it ends.
    m_timer = Clock::shared().makeTimer(holdMs, Clock::TimerKind::singleShot, [this] {
        m_timer = Clock::shared().makeTimer(anchorFrameMs, Clock::TimerKind::repeating, [this] { tick(); });
        m_timer->start();
    });
    m_timer->start();
}

void SettingAnchor::tick()
{
    target()->update();
    // The update requested above is painted after this reset, which clears the last of the tint.
    if (glow() <= 0) {
        m_glowStart = -1;
        m_timer.reset();
    }
}

bool SettingAnchor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != parent())
        return false;
    if (event->type() == QEvent::Show) {
        // Attaching does not look for a highlight, so it is found here, before the check that
        // depends on it.
        connectHighlight();
        check();
    } else if (event->type() == QEvent::ParentChange) {
        connectHighlight();
    } else if (event->type() == QEvent::Paint && m_glowStart >= 0) {
        // Under the row's own painting: the row keeps its look on the tint.
        QWidget* widget = target();
        // Must end before the filter returns, as the widget then opens its own painter; the
        // block's scope sees to that.
        QPainter painter(widget);
        QColor tint = Theme::resolve(Theme::aiBackground(), widget);
        tint.setAlphaF(float(tint.alphaF() * glow()));
        painter.fillRect(widget->rect(), tint);
    }
    return false;
}

} // namespace wexly
