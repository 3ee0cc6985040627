// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/navigator/NavigatorContext.h"

#include <QtWidgets/QWidget>

class QLabel;
class QStackedWidget;

namespace wexly {

class FileListView;
class NavigatorFooter;
class NavigatorSwitcher;
class ProjectTitleRow;

// The left panel's column: the top row, the switcher, the page of the navigator mode, the
// copy and error bands and the footer, with the tree's two questions. The pieces that other
// work fills (the top row's content, the switcher, the search, references, problems and
// source-control pages, the footer) are named placeholders here.
class NavigatorView final : public QWidget {
    Q_OBJECT
public:
    explicit NavigatorView(NavigatorContext context, QWidget* parent = nullptr);
    ~NavigatorView() override;

    FileListView* fileList() const { return m_list; }
    NavigatorSwitcher* switcher() const { return m_switcher; }
    NavigatorFooter* footer() const { return m_footer; }
    ProjectTitleRow* titleRow() const { return m_titleRow; }
    QWidget* progressBand() const { return m_progress; }
    QWidget* errorBand() const { return m_error; }
    QString errorText() const;
    // The copy band's text: how much a copy into the project has written so far.
    static QString copyingText(qint64 copied);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showPage();
    void showMadePage(int index, const std::function<QWidget*(QWidget*)>& make);
    void showSearchPage();
    void refreshBands();

    NavigatorContext m_context;
    QStackedWidget* m_pages = nullptr;
    FileListView* m_list = nullptr;
    NavigatorSwitcher* m_switcher = nullptr;
    NavigatorFooter* m_footer = nullptr;
    ProjectTitleRow* m_titleRow = nullptr;
    QWidget* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    bool m_monitoring = false;
};

} // namespace wexly
