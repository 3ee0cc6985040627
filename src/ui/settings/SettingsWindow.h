// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings window: a sidebar (account row, search field, the page list or the search's
// hits, the about row) and the selected page in a scrolling detail pane. The selected page
// lives in the preference "settings.page". A hit switches to its page, and 30 ms later the
// highlight takes its key: the row scrolls to the middle (80 ms after, over 0.35 s) and
// lights up. The window follows the frontmost project window for project-scoped settings.

#include "models/settings/SettingsCatalog.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace wexly {

class AppSettings;
class ProjectModel;
class SettingsHighlight;
class SettingsPageView;
class Timer;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int highlightDelayMs = 30;
    static constexpr int scrollDelayMs = 80;
    static constexpr int scrollDurationMs = 350;
    static const QString pageKey; // "settings.page"

    explicit SettingsWindow(AppSettings& settings, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // The page "settings.page" names; the general page when it names none.
    static SettingsPage storedPage();
    // Shows the page the preference names now (after someone else wrote it).
    void syncPage();
    SettingsPage currentPage() const { return m_page; }

    void select(SettingsPage page);
    void jump(const SettingsEntry& entry);

    QString query() const;
    void setQuery(const QString& query);
    // The hits of the current query (none while it is empty).
    QList<SettingsEntry> hits() const;
    const std::optional<QString>& highlighted() const;
    ProjectModel* project() const { return m_project; }
    // The entries searched; the application's catalogue unless a test brings its own.
    void setCatalog(QList<SettingsEntry> entries);
    // Whether a sidebar row shows as selected: its page is current and no query is typed.
    bool isRowSelected(SettingsPage page) const;
    bool isSearching() const;
    // The sidebar's account lines: "サインイン" and "Wexly アカウントで" while signed out,
    // else the person's name; the badge's letter (empty while signed out).
    QStringList accountLines() const;
    QString accountBadge() const;

    SettingsPageView* pageView() const { return m_pageView; }
    QScrollArea* detail() const { return m_detail; }
    QLineEdit* searchField() const { return m_search; }
    QWidget* resultsList() const { return m_list; }

signals:
    void pageChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPage(SettingsPage page);
    void rebuildList();
    void refreshRows();
    void adoptFrontmost(bool keepWhenNone);
    void scrollToHighlight();
    void animateScroll();

    AppSettings& m_settings;
    SettingsPage m_page = SettingsPage::general;
    std::optional<QList<SettingsEntry>> m_catalog;
    ProjectModel* m_project = nullptr; // cleared when the model goes
    SettingsHighlight* m_highlight;
    QWidget* m_accountRow;
    QLineEdit* m_search;
    QToolButton* m_clear;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QWidget* m_aboutRow;
    QScrollArea* m_detail;
    SettingsPageView* m_pageView;
    std::unique_ptr<Timer> m_highlightTimer;
    std::unique_ptr<Timer> m_scrollTimer;
    std::unique_ptr<Timer> m_scrollAnimation;
    QString m_pendingKey;
    int m_scrollFrom = 0;
    int m_scrollTo = 0;
    qint64 m_scrollStart = 0;
};

} // namespace wexly
