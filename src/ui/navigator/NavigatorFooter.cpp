// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/NavigatorFooter.h"

#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/IconButtonStyle.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

NavigatorUpdateRow::NavigatorUpdateRow(AppUpdater& updater, QWidget* parent) : QAbstractButton(parent), m_updater(updater)
{
    setObjectName(QStringLiteral("navigator.update"));
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    // The updater decides from what is pending now, not from what the row last showed.
    connect(this, &QAbstractButton::clicked, &updater, &AppUpdater::primaryAction);
    connect(&updater, &AppUpdater::pendingChanged, this, &NavigatorUpdateRow::follow);
    follow();
}

QString NavigatorUpdateRow::title(const AppUpdater::Pending& pending)
{
    return pending.isReady() ? QStringLiteral("再起動して更新") : QStringLiteral("アップデート");
}

QString NavigatorUpdateRow::help(const AppUpdater::Pending& pending)
{
    return pending.isReady() ? QStringLiteral("Wexly を再起動して、新しいバージョンにします。次に終了したときにも入ります")
                             : QStringLiteral("新しいバージョンの変更点を見て、インストールする");
}

void NavigatorUpdateRow::follow()
{
    if (m_updater.pending())
        m_pending = *m_updater.pending();
    setText(UIText::l(title(m_pending)));
    HoverName::install(this, help(m_pending));
    update();
}

QSize NavigatorUpdateRow::sizeHint() const { return {200, 30}; }

void NavigatorUpdateRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void NavigatorUpdateRow::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void NavigatorUpdateRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovered) {
        QColor fill = Theme::resolve(Theme::ink(), this);
        fill.setAlphaF(0.05);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(shape, fill);
    }
    const QRectF inner = QRectF(rect()).adjusted(6, 0, -6, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::resolve(Theme::aiFill(), this));
    p.drawEllipse(QPointF(inner.left() + 11, inner.center().y()), 3.5, 3.5);
    const double textLeft = inner.left() + 22 + 8;
    // The version is shown as it came, one line of plain text.
    const QFont versionFont = Theme::font(11);
    const double versionWidth = QFontMetricsF(versionFont).horizontalAdvance(m_pending.version);
    p.setFont(Theme::font(12, QFont::Medium));
    p.setPen(Theme::resolve(Theme::text(), this));
    const QRectF titleBox(textLeft, inner.top(), std::max(0.0, inner.right() - textLeft - versionWidth - 8), inner.height());
    p.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, int(titleBox.width())));
    p.setFont(versionFont);
    p.setPen(Theme::resolve(Theme::text3(), this));
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, m_pending.version);
}

NavigatorFooter::NavigatorFooter(AppUpdater& updater, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), m_updater(updater)
{
    setObjectName(QStringLiteral("navigator.footer"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(6, 5, 6, 5);
    m_column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    row->addStretch(1);
    m_settings = IconButtonStyle::make(QStringLiteral("gearshape"), 12, this);
    m_settings->setObjectName(QStringLiteral("navigator.settings"));
    HoverName::install(m_settings, QStringLiteral("設定（⌘,）"));
    connect(m_settings, &QAbstractButton::clicked, this, [openSettings = std::move(openSettings)] {
        if (openSettings)
            openSettings();
    });
    row->addWidget(m_settings);
    m_column->addLayout(row);
    connect(&updater, &AppUpdater::pendingChanged, this, &NavigatorFooter::follow);
    follow();
}

void NavigatorFooter::follow()
{
    const bool pending = m_updater.pending().has_value();
    if (pending && !m_updateRow) {
        m_updateRow = new NavigatorUpdateRow(m_updater, this);
        m_column->insertWidget(0, m_updateRow);
    } else if (!pending && m_updateRow) {
        delete m_updateRow;
        m_updateRow = nullptr;
    }
}

void NavigatorFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), 1), Theme::resolve(Theme::line(), this));
}

} // namespace wexly
