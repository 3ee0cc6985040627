// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/HelpButton.h"

#include "services/localization/UIText.h"
#include "ui/design/HoverName.h"
#include "ui/project/ProjectWindowParts.h"

#include <QtWidgets/QMenu>

namespace wexly {

// Opens a pull-down menu under the button, built anew on each click. The entries do no work
// themselves but pass it to the shared parts object, which opens site pages, a settings page or
// the report window.
HelpButton::HelpButton(ProjectWindowParts& parts, QWidget* parent)
    : SymbolButton(QStringLiteral("questionmark.circle"), 28, 12.5, parent), m_parts(parts)
{
    setObjectName(QStringLiteral("help.menu"));
    HoverName::install(this, QStringLiteral("ヘルプ"));
    setAccessibleName(UIText::l(QStringLiteral("ヘルプ")));
    connect(this, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = buildMenu(this);
        // Each click makes another menu owned by the button, so without this closed menus would
        // pile up for as long as the button lives.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The point is the button's bottom left corner. popup() returns at once, so the menu has
        // to outlive this handler.
        menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

QMenu* HelpButton::buildMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("helpMenu"));
    // The actions capture this pointer and not the button, so a menu given another parent does not
    // depend on the button, only on the parts object.
    ProjectWindowParts* parts = &m_parts;
    menu->addAction(UIText::l(QStringLiteral("Wexly のドキュメント")), menu,
                    [parts] { parts->openSite(QStringLiteral("/docs/")); });
    menu->addAction(UIText::l(QStringLiteral("変更履歴")), menu,
                    [parts] { parts->openSite(QStringLiteral("/docs/changelog/")); });
    menu->addSeparator();
    menu->addAction(UIText::l(QStringLiteral("キーボードショートカット")), menu,
                    [parts] { parts->openSettingsPage(QStringLiteral("keys")); });
    menu->addSeparator();
    menu->addAction(UIText::l(QStringLiteral("お問い合わせ…")), menu, [parts] {
        // The topic is set before the window opens; the bug entry below uses the same window with
        // a different topic.
        parts->setReportTopic(QStringLiteral("question"));
        parts->openWindow(QStringLiteral("report"));
    });
    menu->addAction(UIText::l(QStringLiteral("不具合を報告…")), menu, [parts] {
        parts->setReportTopic(QStringLiteral("bug"));
        parts->openWindow(QStringLiteral("report"));
    });
    return menu;
}

} // namespace wexly
