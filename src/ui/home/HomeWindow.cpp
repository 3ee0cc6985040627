// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/home/HomeWindow.h"

#include "services/localization/UIText.h"
#include "services/platform/Preferences.h"
#include "services/project/RecentProjects.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/Theme.h"
#include "ui/home/FolderChooser.h"
#include "ui/home/HomeSize.h"
#include "ui/home/LaunchRouter.h"
#include "ui/home/WelcomeView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cerrno>
#include <sys/stat.h>

namespace wexly {

namespace {

// Shows the welcome view and turns its signals into work on project folders and the recent list. A
// new, chosen or recent folder goes through the same opening step, which announces an existing
// directory and otherwise raises an alert. The list shown is a copy of the stored one, reloaded
// after changes made here. Showing the window loads the list and handles the launch request, so
// launch arguments have to be set before the window is shown. Alerts do not block: they delete
// themselves on closing and report through their finished signal.
QMessageBox* makeAlert(QWidget* parent, const QString& title, const QString& message)
{
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    // The message is outside text (a path, a system message): never markup.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace

HomeWindow::HomeWindow(AppSettings& settings, Preferences& defaults, FolderChooser& chooser, Relaunch relaunch,
                       QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_chooser(chooser), m_welcome(new WelcomeView(settings, std::move(relaunch), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_welcome);
    // A window of its own to a reader too, not a plain container.
    AccessibleTraits::setRole(this, QAccessible::Window);
    // As a window of its own it carries the application's name, which "--home-size" looks for.
    setWindowTitle(QGuiApplication::applicationDisplayName());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text(), this));
    // Child widgets inherit the text colour from here unless they set their own.
    setPalette(palette);

    connect(m_welcome, &WelcomeView::newProjectRequested, this, &HomeWindow::newProject);
    connect(m_welcome, &WelcomeView::chooseFolderRequested, this, &HomeWindow::chooseFolder);
    connect(m_welcome, &WelcomeView::openRequested, this, [this](const RecentProject& recent) { open(recent.path); });
    connect(m_welcome, &WelcomeView::removeRequested, this, [this](const RecentProject& recent) { remove(recent.path); });
    connect(m_welcome, &WelcomeView::documentationRequested, this, &HomeWindow::documentationRequested);
    connect(m_welcome, &WelcomeView::settingsRequested, this, &HomeWindow::settingsRequested);
}

HomeWindow::~HomeWindow() = default;

void HomeWindow::appear(const QStringList& arguments, LaunchRouter::State* launchState)
{
    // The list is filled first, so it is in place before a launch request can open a project.
    reload();
    LaunchRouter::openIfRequested(launchState ? *launchState : LaunchRouter::shared(), std::nullopt,
                                  [this](const Project& project) { emit openProject(project); }, arguments);
    // The home window carries the application's name as its title.
    HomeSize::applyLater(arguments, QGuiApplication::applicationDisplayName());
}

void HomeWindow::setLaunch(const QStringList& arguments, LaunchRouter::State* launchState)
{
    // Even an empty list counts as set and keeps showEvent() from falling back to the
    // application's arguments. The state is kept as a plain pointer, so it has to stay alive as
    // long as the window can be shown.
    m_arguments = arguments;
    m_launchState = launchState;
}

void HomeWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimized window, and
    // are skipped. Each show made by the program runs appear() again.
    if (!event->spontaneous())
        appear(m_arguments.value_or(QCoreApplication::arguments()), m_launchState);
}

void HomeWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::resolve(Theme::canvas(), this));
}

void HomeWindow::reload()
{
    m_recents = RecentProjects::load(m_defaults);
    m_welcome->setRecents(m_recents);
}

void HomeWindow::open(const QString& path)
{
    const QFileInfo folder(path);
    if (folder.isDir()) {
        // Emitted before the reload, so a change that a directly connected receiver makes to the
        // stored list already shows.
        emit openProject(Project{folder.absoluteFilePath()});
        reload();
        return;
    }
    // The path is passed on as it came, not made absolute, so that removing it uses the same text
    // as the list entry.
    showMissing(path);
}

void HomeWindow::remove(const QString& path)
{
    RecentProjects::remove(m_defaults, path);
    reload();
}

void HomeWindow::newProject()
{
    const std::optional<QString> folder = m_chooser.newProjectFolder(window());
    if (!folder)
        return;
    // The one new folder, its parent as it is.
    if (::mkdir(QFile::encodeName(*folder).constData(), 0777) != 0) {
        // Saved at once, because the calls that build the alert may overwrite errno. A folder that
        // already exists also ends here, since mkdir refuses it.
        const int error = errno;
        showCreateError(qt_error_string(error));
        return;
    }
    // Takes the common way in, which checks the directory once more before announcing it.
    open(*folder);
}

void HomeWindow::chooseFolder()
{
    if (const std::optional<QString> folder = m_chooser.existingFolder(window()))
        open(*folder);
}

void HomeWindow::showMissing(const QString& path)
{
    // A new failure replaces the alert that is up.
    if (QMessageBox* old = m_missingAlert) {
        // Cleared before closing, because close() emits finished synchronously. The old alert's
        // handler then finds that it is no longer the current one and leaves the state alone.
        m_missingAlert = nullptr;
        old->close();
    }
    m_missing = path;
    QMessageBox* box = makeAlert(this, UIText::l(QStringLiteral("フォルダが見つかりません")), path);
    QAbstractButton* removeButton = box->addButton(UIText::l(QStringLiteral("一覧から取り除く")), QMessageBox::DestructiveRole);
    removeButton->setObjectName(QStringLiteral("missing.remove"));
    box->addButton(UIText::l(QStringLiteral("そのまま")), QMessageBox::RejectRole)->setObjectName(QStringLiteral("missing.keep"));
    m_missingAlert = box;
    connect(box, &QMessageBox::finished, this, [this, box, removeButton, path] {
        if (m_missingAlert != box)
            return;
        // The path this alert shows, whatever came after it.
        const bool removing = box->clickedButton() == removeButton;
        // The state is cleared before the list changes, so the alert no longer counts as up during
        // the reload.
        m_missing.reset();
        m_missingAlert = nullptr;
        if (removing) {
            RecentProjects::remove(m_defaults, path);
            reload();
        }
    });
    // Returns at once; the answer arrives in the handler connected above.
    box->open();
}

void HomeWindow::showCreateError(const QString& message)
{
    if (QMessageBox* old = m_createErrorAlert) {
        // The same order as in showMissing(): forget the old alert, then close it, so its handler
        // cannot reset the message stored next.
        m_createErrorAlert = nullptr;
        old->close();
    }
    m_createError = message;
    QMessageBox* box = makeAlert(this, UIText::l(QStringLiteral("プロジェクトを作れませんでした")), message);
    box->addButton(UIText::l(QStringLiteral("OK")), QMessageBox::RejectRole);
    m_createErrorAlert = box;
    connect(box, &QMessageBox::finished, this, [this, box] {
        // Only the current alert may clear the state; one that has been replaced returns here.
        if (m_createErrorAlert != box)
            return;
        m_createError.reset();
        m_createErrorAlert = nullptr;
    });
    box->open();
}

} // namespace wexly
