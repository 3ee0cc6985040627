// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsPageView.h"

#include "models/project/ProjectModel.h"
#include "services/platform/AppRelauncher.h"
#include "ui/settings/AIPage.h"
#include "ui/settings/AboutPage.h"
#include "ui/settings/AccountPage.h"
#include "ui/settings/EditorPage.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/IntegrationsPage.h"
#include "ui/settings/KeysPage.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>

namespace wexly {

// Shows one settings page at a time in a layout without margins. The public constructor and
// placedIn() both go through the private Empty constructor, which makes the layout but no page,
// and then call setPage(), where page widgets are made and replaced. Pages that take settings
// share the one AppSettings reference.
SettingsPageView::SettingsPageView(SettingsPage page, AppSettings& settings, ProjectModel* project, QWidget* parent)
    : SettingsPageView(Empty{}, page, settings, project, parent)
{
    setPage(page);
}

// Leaves m_widget null, so the view has no page until setPage() runs. The layout has to exist by
// then, because setPage() adds the page to it.
SettingsPageView::SettingsPageView(Empty, SettingsPage page, AppSettings& settings, ProjectModel* project, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_project(project), m_page(page)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

SettingsPageView* SettingsPageView::placedIn(QScrollArea& area, SettingsPage page, AppSettings& settings,
                                             ProjectModel* project)
{
    auto* view = new SettingsPageView(Empty{}, page, settings, project, nullptr);
    area.setWidget(view);
    // The area fills its background; the view, as wide and at least as high, need not again.
    view->setAutoFillBackground(false);
    view->setPage(page);
    return view;
}

std::function<void()>& SettingsPageView::relaunch()
{
    // Handed out by reference, so a caller can put another function or an empty one here. The
    // general page's callback reads it again at each run and does nothing when it is empty.
    static std::function<void()> run = [] { AppRelauncher::relaunch(); };
    return run;
}

void SettingsPageView::setPage(SettingsPage page)
{
    m_page = page;
    if (m_widget) {
        // deleteLater() keeps the old page alive until the event loop runs again, so code of that
        // page still on the stack can finish. Hiding it keeps it from showing beside the new page
        // meanwhile.
        m_widget->hide();
        m_widget->deleteLater();
        m_layout->removeWidget(m_widget);
    }
    switch (page) {
    case SettingsPage::account:
        m_widget = new AccountPage(m_settings);
        break;
    case SettingsPage::general:
        m_widget = new GeneralPage(m_settings, [] {
            if (relaunch())
                relaunch()();
        });
        break;
    case SettingsPage::ai:
        m_widget = new AIPage(m_settings);
        break;
    case SettingsPage::integrations:
        m_widget = new IntegrationsPage(m_settings);
        break;
    case SettingsPage::editor:
        m_widget = new EditorPage(m_settings);
        break;
    case SettingsPage::keys:
        m_widget = new KeysPage;
        break;
    case SettingsPage::about:
        m_widget = new AboutPage;
        break;
    }
    // A value added to SettingsPage needs a case above, as m_widget is used here without a check.
    m_widget->setObjectName(QStringLiteral("settings.content.") + toString(page));
    m_layout->addWidget(m_widget);
}

} // namespace wexly
