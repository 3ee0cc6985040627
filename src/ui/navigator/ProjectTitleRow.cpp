// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/ProjectTitleRow.h"
#include "services/localization/UIText.h"

#include "models/navigator/FileTreeModel.h"
#include "models/project/WindowLayout.h"
#include "services/project/FileTree.h"
#include "services/project/RecentProjects.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QFileInfo>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

namespace wexly {

namespace {

// Pressed, it hands the window to the window manager to move.
class MoveHandle final : public QWidget {
public:
    // Expanding in both directions lets the handle fill the row to the right of the name.
    explicit MoveHandle(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("navigator.moveHandle"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // windowHandle() is null until the window has a native counterpart, and the move can only
        // be started on that.
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
        // Every button is accepted, so a press on the handle does not go on to the parent widgets.
        event->accept();
    }
};

} // namespace

// A left width of 260 gives 260 - 110 - 4 - 16 = 130 out of full screen and 260 - 38 - 4 - 16 =
// 202 in it. A width of 150 would leave 20 out of full screen, so the lower bound of 48 applies.
int ProjectTitleRow::nameWidth(double leftWidth, bool fullScreen)
{
    return std::max(int(leftWidth) - leadingSpace(fullScreen) - 4 - 16, 48);
}

QList<RecentProject> ProjectTitleRow::recentEntries(const QList<RecentProject>& recents, const QString& root)
{
    const QString current = FileTree::canonicalPath(root);
    QList<RecentProject> out;
    for (const RecentProject& entry : recents) {
        // The limit counts entries taken, not entries looked at: of 14 recents with this project
        // and two vanished folders among the first, ten of the other 11 are listed. Stopping here
        // also spares the disk checks for the rest.
        if (out.size() == recentShown)
            break;
        // Both paths are compared in canonical form, so the open project is not missed because its
        // path is spelled differently.
        if (FileTree::canonicalPath(entry.path) == current || !QFileInfo(entry.path).isDir())
            continue;
        out.append(entry);
    }
    return out;
}

ProjectTitleRow::ProjectTitleRow(FileTreeModel& tree, WindowLayout& layout, Actions actions, QWidget* parent)
    : QWidget(parent), m_tree(tree), m_layout(layout), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("navigator.titleRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(4);
    // The spacer is kept in a member because refreshSpace resizes it when full screen changes.
    m_space = new QSpacerItem(leadingSpace(layout.isFullScreen()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addSpacerItem(m_space);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("navigator.project"));
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::TabFocus);
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A tool button puts its icon before the text; reversing the direction puts the chevron after
    // the name.
    m_button->setLayoutDirection(Qt::RightToLeft);
    m_button->setIcon(SymbolIcon::icon(QStringLiteral("chevron.down"), Theme::resolve(Theme::text2(), this), 8));
    m_button->setIconSize(QSize(10, 10));
    m_button->setFont(Theme::font(13, QFont::DemiBold));
    m_button->setToolTip(tree.root());
    connect(m_button, &QToolButton::clicked, this, [this] {
        QMenu* menu = projectMenu(this);
        // popup() returns at once and each click builds another menu, so the menu has to delete
        // itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QCursor::pos());
    });
    row->addWidget(m_button);
    m_handle = new MoveHandle(this);
    row->addWidget(m_handle, 1);
    // The name's width depends on the left panel's width and on full screen, so both signals end
    // in refreshName, the second by way of refreshSpace.
    connect(&layout, &WindowLayout::layoutsChanged, this, &ProjectTitleRow::refreshName);
    connect(&layout, &WindowLayout::isFullScreenChanged, this, &ProjectTitleRow::refreshSpace);
    refreshName();
}

void ProjectTitleRow::refreshSpace()
{
    m_space->changeSize(leadingSpace(m_layout.isFullScreen()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // changeSize does not tell the layout, so without this the row would keep its old arrangement.
    layout()->invalidate();
    refreshName();
}

void ProjectTitleRow::refreshName()
{
    const int width = nameWidth(m_layout.current().leftWidth, m_layout.isFullScreen());
    const QString name = QFileInfo(m_tree.root()).fileName();
    // The name is one line of plain text, shortened in the middle.
    const QString shown = QFontMetrics(m_button->font()).elidedText(QString(name).replace(u'\n', u' '), Qt::ElideMiddle, width - 18);
    m_button->setText(shown);
    m_button->setMaximumWidth(width);
}

// The handlers hold their own copy of the root, so they act on the project the menu was built for.
// Capturing tree by reference is valid after the return because it names the model itself, not a
// local object. The menu belongs to the parent given, and the caller decides whether it goes
// earlier.
QMenu* ProjectTitleRow::projectMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("navigator.projectMenu"));
    FileTreeModel& tree = m_tree;
    const QString root = tree.root();
    connect(menu->addAction(UIText::l(QStringLiteral("新規ファイル"))), &QAction::triggered, this,
            [&tree, root] { tree.beginCreating(FileTreeModel::Creation::file, root); });
    connect(menu->addAction(UIText::l(QStringLiteral("新規フォルダ"))), &QAction::triggered, this,
            [&tree, root] { tree.beginCreating(FileTreeModel::Creation::folder, root); });
    menu->addSeparator();
    QMenu* recent = menu->addMenu(UIText::l(QStringLiteral("最近のプロジェクト")));
    const QList<RecentProject> entries =
        recentEntries(m_actions.recentProjects ? m_actions.recentProjects() : QList<RecentProject>{}, root);
    for (const RecentProject& entry : entries) {
        // The path is copied into the handler because entries is gone by the time the menu is
        // used.
        connect(recent->addAction(QFileInfo(entry.path).fileName()), &QAction::triggered, this, [this, path = entry.path] {
            if (m_actions.openProject)
                m_actions.openProject(Project{path});
        });
    }
    connect(menu->addAction(UIText::l(QStringLiteral("ホームを開く"))), &QAction::triggered, this, [this] {
        if (m_actions.openHome)
            m_actions.openHome();
    });
    menu->addSeparator();
    connect(menu->addAction(UIText::l(QStringLiteral("設定…"))), &QAction::triggered, this, [this] {
        if (m_actions.openSettings)
            m_actions.openSettings();
    });
    connect(menu->addAction(UIText::l(QStringLiteral("プロジェクト設定…"))), &QAction::triggered, this,
            [this] { m_layout.setProjectSettingsOpen(true); });
    menu->addSeparator();
    connect(menu->addAction(UIText::l(QStringLiteral("ファイルマネージャで表示"))), &QAction::triggered, this,
            [&tree, root] { tree.revealInFinder(root); });
    connect(menu->addAction(UIText::l(QStringLiteral("パスをコピー"))), &QAction::triggered, this,
            [&tree, root] { tree.copyPath(root, false); });
    return menu;
}

} // namespace wexly
