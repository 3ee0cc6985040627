// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/home/LanguageMenu.h"

#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"

#include <QtGui/QActionGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace wexly {

// Builds a button whose click pops up the language menu, with a restart button beside it. Picking
// an item writes to the settings and touches nothing else here; the title, the check marks and the
// restart button's visibility follow through the settings' languageChanged signal into refresh,
// which also runs once at the end of construction. Each item carries its language as a string, and
// refresh compares that with the stored choice.
LanguageMenu::LanguageMenu(AppSettings& settings, Relaunch relaunch, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_relaunch(std::move(relaunch)), m_button(new Button(this)),
      m_menu(new QMenu(this)), m_restart(new QPushButton(UIText::l(QStringLiteral("再起動して切り替える")), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    layout->addWidget(m_restart, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_button->setSymbol(QStringLiteral("globe"));
    m_button->setLabelFont(Theme::font(12));
    m_button->setLabelColor(Theme::text2());
    m_button->setToolTip(UIText::l(QStringLiteral("表示する言語")));
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // (0, height) is the button's bottom-left corner, so the menu drops down from under it.
    connect(m_button, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_button->mapToGlobal(QPoint(0, m_button->height()))); });

    auto* group = new QActionGroup(m_menu);
    group->setExclusive(true);
    for (const AppLanguage language : allAppLanguages()) {
        QAction* action = m_menu->addAction(label(language));
        action->setCheckable(true);
        action->setData(toString(language));
        group->addAction(action);
        // triggered does not fire on setChecked, so the check marks refresh sets never write the
        // setting back.
        connect(action, &QAction::triggered, this, [this, language] { m_settings.setLanguage(language); });
    }

    m_restart->setFont(Theme::font(11));
    m_restart->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_restart, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws; without a relauncher the click does nothing.
        if (m_relaunch)
            m_relaunch();
    });
    connect(&m_settings, &AppSettings::languageChanged, this, &LanguageMenu::refresh);
    refresh();
}

QString LanguageMenu::title() const
{
    const AppLanguage language = m_settings.language();
    return language == AppLanguage::system ? UIText::l(QStringLiteral("言語")) : label(language);
}

void LanguageMenu::refresh()
{
    m_button->setText(title());
    // The size is fixed to the hint, so a title of another length needs the layout to ask for it
    // again.
    m_button->updateGeometry();
    const QString chosen = toString(m_settings.language());
    for (QAction* action : m_menu->actions())
        action->setChecked(action->data().toString() == chosen);
    m_restart->setVisible(m_settings.languageNeedsRelaunch());
}

} // namespace wexly
