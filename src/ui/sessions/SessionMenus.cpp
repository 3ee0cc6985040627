// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/SessionMenus.h"

#include "domain/session/ModelNames.h"
#include "domain/session/PermissionCategory.h"
#include "domain/session/PermissionMode.h"
#include "models/project/ProjectModel.h"
#include "models/project/SessionRecords.h"
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/sessions/SessionsPieces.h"

#include <QtGui/QActionGroup>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidgetAction>

namespace wexly::SessionMenus {

namespace {

// A toggle of two lines: the mode's label and its explanation under it, with a check mark.
class ModeToggle : public QWidget {
public:
    // The look is fixed here from `on`. The toggle doesn't follow later changes of the mode,
    // because a choice closes the menu and the next one is built anew.
    ModeToggle(PermissionMode mode, bool on, std::function<void()> choose, QWidget* parent)
        : QWidget(parent), m_choose(std::move(choose))
    {
        setObjectName(QStringLiteral("composer.mode.") + toString(mode));
        // paintEvent() depends on the pointer being over the toggle, so it needs the repaint that
        // this attribute brings on enter and leave.
        setAttribute(Qt::WA_Hover);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 12, 4);
        row->setSpacing(6);
        auto* check = SessionsPieces::symbol(on ? QStringLiteral("checkmark") : QString(), 11, Theme::text(), this, 14);
        // Shown for an inactive mode too: a hidden widget takes no room in the layout, and the
        // texts of the modes would no longer line up.
        check->setVisible(true);
        check->setObjectName(on ? QStringLiteral("checkmark") : QStringLiteral("nocheck"));
        row->addWidget(check, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(SessionsPieces::label(label(mode), 12.5, Theme::text(), this, QFont::Medium));
        auto* note = SessionsPieces::label(explanation(mode), 11, Theme::text2(), this, QFont::Normal, true);
        // Caps the explanation's width, so that a long one can't stretch the whole menu.
        note->setMaximumWidth(300);
        texts->addWidget(note);
        row->addLayout(texts, 1);
        m_on = on;
    }
    bool isOn() const { return m_on; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is released outside the toggle chooses nothing, so a click can be called
        // off by dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_choose();
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::resolve(Theme::ink().withOpacity(0.08), this));
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 0, -3, 0), 5, 5);
    }

private:
    std::function<void()> m_choose;
    bool m_on = false;
};

} // namespace

QString modelLabel(const AppSettings& settings)
{
    // The provider is checked first: with the test provider the model kept in the settings isn't
    // read at all.
    if (settings.provider() == AppSettings::Provider::mock)
        return UIText::l(QStringLiteral("試験用"));
    return ModelNames::pretty(settings.model());
}

QMenu* modelMenu(AppSettings& settings, std::function<void()> openSettings, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("composer.modelMenu"));
    if (settings.provider() == AppSettings::Provider::mock) {
        // A disabled line that only informs; with this provider there is no model to choose.
        menu->addAction(UIText::l(QStringLiteral("試験用（通信しない）")))->setEnabled(false);
    } else {
        // The group is a child of the menu and goes with it. If the model in the settings isn't
        // among those listed, no entry is checked.
        auto* group = new QActionGroup(menu);
        group->setExclusive(true);
        for (const QString& id : AppSettings::anthropicModels()) {
            QAction* option = menu->addAction(ModelNames::pretty(id));
            option->setData(id);
            option->setCheckable(true);
            option->setChecked(id == settings.model());
            group->addAction(option);
            // The settings are also the connection's context, so the captured reference isn't used
            // after they are destroyed. The id is copied because the loop's reference ends before
            // a click.
            QObject::connect(option, &QAction::triggered, &settings, [&settings, id] { settings.setModel(id); });
        }
    }
    menu->addSeparator();
    QAction* more = menu->addAction(UIText::l(QStringLiteral("AI の設定…")));
    // The entry is there even without a callback; choosing it then does nothing.
    QObject::connect(more, &QAction::triggered, menu, [openSettings = std::move(openSettings)] {
        if (openSettings)
            openSettings();
    });
    return menu;
}

QMenu* modeMenu(ProjectModel& model, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("composer.modeMenu"));
    menu->addAction(UIText::l(QStringLiteral("Permissions")))->setEnabled(false);
    AppSettings& settings = model.settings();
    for (const PermissionMode mode : allPermissionModes()) {
        // One action per mode, owned by the menu. The check state and the data sit on the action,
        // while the toggle draws the same state for the user.
        auto* action = new QWidgetAction(menu);
        action->setCheckable(true);
        action->setChecked(mode == settings.permissionMode());
        action->setData(toString(mode));
        // Turning the active mode off is ignored: the menu is a single choice.
        auto* toggle = new ModeToggle(mode, mode == settings.permissionMode(), [menu, &settings, mode] {
            // The toggle takes the mouse release itself, so the menu doesn't close on its own and
            // has to be closed here.
            settings.setPermissionMode(mode);
            menu->close();
        }, menu);
        // The action takes over the toggle from the menu and deletes it with itself.
        action->setDefaultWidget(toggle);
        // Covers an action triggered by other means than a click on the toggle, such as the
        // keyboard. Both ways store the same mode.
        QObject::connect(action, &QAction::triggered, &settings, [&settings, mode] { settings.setPermissionMode(mode); });
        menu->addAction(action);
    }
    // A copy of the list as it is now. When it is empty, the separator and the heading are left
    // out too.
    const QList<PermissionCategory> allowed = model.sessionRecords().alwaysAllowed();
    if (!allowed.isEmpty()) {
        menu->addSeparator();
        menu->addAction(UIText::l(QStringLiteral("このプロジェクトで今後聞かないもの")))->setEnabled(false);
        SessionRecords& records = model.sessionRecords();
        for (const PermissionCategory category : allowed) {
            QAction* again = menu->addAction(UIText::l(QStringLiteral("「%@」を聞くように戻す"), {UIText::l(label(category))}));
            again->setData(toString(category));
            // Passing false takes the category off the list, so the next menu built no longer
            // offers it.
            QObject::connect(again, &QAction::triggered, &records, [&records, category] { records.setAlwaysAllowed(category, false); });
        }
    }
    return menu;
}

} // namespace wexly::SessionMenus
