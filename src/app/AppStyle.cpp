// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppStyle.h"

#include <QtCore/QPointer>
#include <QtGui/QIconEngine>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <optional>

namespace wexly {

namespace {

// The base style's icon, asked for on first use.
class LateStandardIcon final : public QIconEngine {
public:
    LateStandardIcon(QStyle* style, QStyle::StandardPixmap which) : m_style(style), m_which(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Each drawing or size request goes through real(), so the first of them loads the icon
        // and the later ones reuse it.
        return real().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The scale is passed on as the device pixel ratio, so high-density screens get a matching
        // pixmap.
        return real().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return real().availableSizes(mode, state); }
    // Answered without calling real(), so merely testing the icon does not load the picture.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("wexly.lateStandardIcon"); }
    // QIcon clones its engine when a shared icon is changed. The copy takes over an icon already
    // loaded; otherwise it loads its own on first use.
    QIconEngine* clone() const override
    {
        auto* copy = new LateStandardIcon(m_style, m_which);
        copy->m_icon = m_icon;
        return copy;
    }

private:
    const QIcon& real()
    {
        // A style replaced before the first use leaves the application's own to ask.
        if (!m_icon)
            m_icon = (m_style ? m_style.data() : QApplication::style())->standardIcon(m_which);
        return *m_icon;
    }

    // Becomes null when the style is destroyed, which real() tests before using it.
    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    // Empty means not asked yet. A null icon from the style still fills it, so the style is asked
    // only once.
    std::optional<QIcon> m_icon;
};

} // namespace

QIcon AppStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    // QIcon takes ownership of the engine. The option and widget are not kept, since they may be
    // gone by the time the icon is drawn.
    if (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new LateStandardIcon(baseStyle(), standardIcon));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

} // namespace wexly
