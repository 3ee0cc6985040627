// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whole content of the home window: a greeting, the two start buttons, the recent
// projects and, in the top-right corner, the language menu, the documentation link and the
// settings button, over a faint grid of dots. It decides nothing: every click is a signal
// for its host.

#include "domain/project/Project.h"
#include "ui/home/LanguageMenu.h"

#include <QtCore/QList>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QScrollArea;
class QVBoxLayout;

namespace wexly {

class AppSettings;
class Button;
class DotGround;
class RecentRow;
class StartButton;

class WelcomeView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumColumnWidth = 520;
    // The application's icon, `side` points square.
    static QPixmap appIcon(int side, double ratio);

    WelcomeView(AppSettings& settings, Relaunch relaunch, QWidget* parent = nullptr);

    // Shows `recents` in their order, each checked now for whether its folder exists.
    void setRecents(const QList<RecentProject>& recents);

    StartButton* newProjectButton() const { return m_newProject; }
    StartButton* openFolderButton() const { return m_openFolder; }
    // Absent (hidden) while the list is empty.
    QWidget* recentSection() const { return m_recentSection; }
    QList<RecentRow*> rows() const;
    QWidget* column() const { return m_column; }
    QWidget* buttonRow() const { return m_buttonRow; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* topBar() const { return m_topBar; }
    DotGround* dotGround() const { return m_dots; }
    LanguageMenu* languageMenu() const { return m_languageMenu; }
    Button* documentationButton() const { return m_documentation; }
    Button* settingsButton() const { return m_settings; }

signals:
    void newProjectRequested();
    void chooseFolderRequested();
    void openRequested(const wexly::RecentProject& recent);
    void removeRequested(const wexly::RecentProject& recent);
    // The documentation pages in the browser.
    void documentationRequested();
    // The settings window, on no particular page.
    void settingsRequested();

private:
    QWidget* makeHeader();
    QWidget* makeTopBar(AppSettings& settings, Relaunch relaunch);

    DotGround* m_dots;
    QScrollArea* m_scroll;
    QWidget* m_column = nullptr;
    QWidget* m_buttonRow = nullptr;
    StartButton* m_newProject = nullptr;
    StartButton* m_openFolder = nullptr;
    QWidget* m_recentSection = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_topBar = nullptr;
    LanguageMenu* m_languageMenu = nullptr;
    Button* m_documentation = nullptr;
    Button* m_settings = nullptr;
};

} // namespace wexly
