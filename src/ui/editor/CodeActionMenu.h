// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fix menu: the code actions a server offers at the cursor, in a small list below the
// cursor's line. Eight rows show at a time; the list scrolls so the keyboard reaches every
// action. It hands the chosen action back and carries out nothing itself.
#include "models/lsp/LanguageServers.h"
#include "ui/editor/KeyablePanel.h" // the panel's pointer reads its type

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace wexly {

class SourceEditorView;

class CodeActionMenuView : public QWidget {
    Q_OBJECT
public:
    CodeActionMenuView(QList<LanguageServers::FixAction> actions, std::function<void(int)> onPick,
                       std::function<void()> onCancel, QWidget* parent = nullptr);

    static QString symbol(const LanguageServers::FixAction& action);
    int selection() const { return m_selection; }
    // The first row shown.
    int firstShown() const { return m_first; }
    int rowsShown() const;
    // The row under a point of the view; -1 outside the rows.
    int rowAt(const QPoint& point) const;
    QRect rowRect(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void select(int row);

    QList<LanguageServers::FixAction> m_actions;
    std::function<void(int)> m_onPick;
    std::function<void()> m_onCancel;
    int m_selection = 0;
    int m_first = 0;
};

class CodeActionMenuController : public QObject {
    Q_OBJECT
public:
    explicit CodeActionMenuController(QObject* parent = nullptr);
    ~CodeActionMenuController() override;

    // Closes any open menu, then opens one at the UTF-16 offset; nothing opens when the view
    // is in no window or has no rectangle there.
    void show(const QList<LanguageServers::FixAction>& actions, SourceEditorView& view, int offset,
              std::function<void(const LanguageServers::FixAction&)> onPick);
    void pick(int index);
    void close();

    bool isOpen() const { return m_panel != nullptr; }
    KeyablePanel* panel() const { return m_panel; }
    CodeActionMenuView* list() const { return m_list; }
    const QList<LanguageServers::FixAction>& actions() const { return m_actions; }

private:
    QPointer<KeyablePanel> m_panel;
    QPointer<CodeActionMenuView> m_list;
    QList<LanguageServers::FixAction> m_actions;
    std::function<void(const LanguageServers::FixAction&)> m_onPick;
};

} // namespace wexly
