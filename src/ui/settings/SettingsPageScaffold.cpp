// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsPageScaffold.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingsLabel.h"
#include "ui/settings/TextLabel.h"
#include "ui/settings/WrappedLabel.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace wexly {

namespace {

// Buttons and pop-ups of a settings page take the page's text size, not the platform's
// larger one: also those a page makes later. A control that chose its own font keeps it.
class PageControlFonts final : public QObject {
public:
    static void ensureInstalled()
    {
        static PageControlFonts* installed = nullptr;
        if (installed || !QCoreApplication::instance())
            return;
        installed = new PageControlFonts(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(installed);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A pop-up told of its new font builds its hidden list (a list view, scroll bars,
        // scrollers) at once. At its polish nothing has measured it yet, so a new geometry is
        // all the change needs; the list, built when first opened, takes the box's font.
        if (event->type() == QEvent::FontChange && watched == m_quiet)
            return true;
        if (event->type() != QEvent::Polish)
            return false;
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (!combo && !qobject_cast<QPushButton*>(watched))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->testAttribute(Qt::WA_SetFont) || !onPage(widget))
            return false;
        if (combo && !combo->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            m_quiet = combo;
        widget->setFont(Theme::font(12));
        if (m_quiet) {
            m_quiet = nullptr;
            widget->updateGeometry();
            widget->update();
        }
        return false;
    }

private:
    using QObject::QObject;

    static bool onPage(const QWidget* widget)
    {
        for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (qobject_cast<const SettingsPageScaffold*>(up))
                return true;
        return false;
    }

    QObject* m_quiet = nullptr;
};

} // namespace

SettingsPageScaffold::SettingsPageScaffold(const QString& title, const std::optional<QString>& lead, QWidget* parent)
    : QWidget(parent)
{
    PageControlFonts::ensureInstalled();
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(34, 26, 34, 40);
    outer->setSpacing(0);
    m_column = new QWidget(this);
    m_column->setMaximumWidth(maximumColumnWidth);
    outer->addWidget(m_column, 1);
    // A wider page leaves the column at its width on the left.
    outer->addStretch(0);

    auto* stack = new QVBoxLayout(m_column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_title = new TextLabel(title, m_column);
    m_title->setFont(Theme::font(19, QFont::DemiBold));
    tintLabel(m_title, Theme::text());
    stack->addWidget(m_title);
    if (lead) {
        stack->addSpacing(4);
        m_lead = new WrappedLabel(UIText::l(*lead), m_column);
        m_lead->setFont(Theme::font(12.5));
        tintLabel(m_lead, Theme::text2());
        stack->addWidget(m_lead);
    }
    stack->addSpacing(20);
    m_content = new QVBoxLayout;
    m_content->setSpacing(22);
    stack->addLayout(m_content);
    stack->addStretch(1);
}

void SettingsPageScaffold::addContent(QWidget* content)
{
    content->setParent(m_column);
    m_content->addWidget(content);
}

} // namespace wexly
