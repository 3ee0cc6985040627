// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The composer at the bottom of the AI panel: the sessions model's notice with a way to the
// settings, and the input card with the chips of the next request's context, the mention
// list while a mention is typed, the growing input, and the bar with the model and
// permission menus, the key hint and the send or stop button.
#include "domain/content/ThemeColor.h"
#include "domain/session/Session.h"

#include <QtCore/QMetaObject>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QMenu;
class QVBoxLayout;

namespace wexly {

class Button;
class GrowingTextEditor;
class PanelBox;
class SessionsPanelView;
class Transition;

class ComposerView final : public QWidget {
    Q_OBJECT
public:
    ComposerView(SessionsPanelView& panel, QWidget* parent = nullptr);
    ~ComposerView() override;

    void setOpenSettings(std::function<void()> open) { m_openSettings = std::move(open); }

    // ---- from the panel's view state
    void promptChanged();
    void focusChanged();
    void mentionQueryChanged();

    // ---- rules
    // The input's placeholder, from the attached starter's hint, the current session and the
    // number of selected board items.
    static QString placeholderText(const std::optional<QString>& starterHint, const std::optional<Session>& current,
                                   int selected);
    static bool nothingToSend(const QString& prompt, bool starterAttached);
    // The input card's outline at a share of the way from unfocused (0) to focused (1).
    static ThemeColor outlineColor(double focused);
    // The send button's symbol and fill at a share of the way from nothing to send (0) to
    // something to send (1).
    static ThemeColor sendSymbolColor(double ready);
    static ThemeColor sendFill(double ready);
    // The colour a share of the way from one to another, in both appearances.
    static ThemeColor mixed(const ThemeColor& from, const ThemeColor& to, double share);

    // ---- pieces
    GrowingTextEditor* input() const { return m_input; }
    Button* sendButton() const { return m_send; }
    Button* stopButton() const { return m_stop; }
    QLabel* keyHint() const { return m_hint; }
    Button* modelButton() const { return m_modelButton; }
    Button* modeButton() const { return m_modeButton; }
    QWidget* noticeRow() const { return m_notice; }
    QWidget* chipRow() const { return m_chips; }
    QWidget* mentionList() const { return m_mentions; }
    PanelBox* card() const { return m_card; }
    QString placeholder() const;
    // The menus as they would open now.
    QMenu* makeModelMenu(QWidget* parent);
    QMenu* makeModeMenu(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildNotice();
    void rebuildChips();
    void fitChips();
    void rebuildMentionList();
    void refreshBar();
    void applyOutline();
    void applyReadiness();
    void refreshMenus();
    void refreshPlaceholder();
    void watchBoardModel();

    SessionsPanelView& m_panel;
    std::function<void()> m_openSettings;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_notice = nullptr;
    PanelBox* m_card = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    QWidget* m_chips = nullptr;
    QWidget* m_mentions = nullptr;
    GrowingTextEditor* m_input = nullptr;
    Button* m_modelButton = nullptr;
    Button* m_modeButton = nullptr;
    QLabel* m_hint = nullptr;
    Button* m_send = nullptr;
    Button* m_stop = nullptr;
    std::unique_ptr<Transition> m_outline;
    bool m_outlineShown = false;
    // From nothing to send (0) to something to send (1): the send button's look and the hint.
    std::unique_ptr<Transition> m_ready;
    bool m_barShown = false;
    bool m_running = false;
    bool m_chipsBuilt = false;
    bool m_syncing = false;
    QList<QMetaObject::Connection> m_boardConnections;
};

} // namespace wexly
