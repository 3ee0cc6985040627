// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal panel: the tab bar with the connection button and the layout, new-terminal
// and close controls, the notice band and the unconnected-agent band, and the terminal area
// with one host per tab (hidden tabs stay alive, so their shells and screens survive) in one
// pane or two. Everything it shows comes from the terminals model.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "models/terminals/TerminalsModel.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <utility>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace wexly {

class Button;
class ConnectionButton;
class NoticeBand;
class ProjectModel;
class TerminalHost;

class TerminalPanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr double paneGap = 9;

    explicit TerminalPanelView(ProjectModel& model, QWidget* parent = nullptr);
    ~TerminalPanelView() override;

    // The panes for an area of `size`: the first always, the second while split.
    static std::pair<Rect, std::optional<Rect>> paneRects(const TerminalsModel& terminals, Size size);
    // The layout menu's preset that `fraction` marks: 0, 1, 2 or none.
    static std::optional<int> markedPreset(double fraction);
    static double barHeight(TerminalsModel::Dock placement) { return placement == TerminalsModel::Dock::bottom ? 30 : 40; }

    TerminalHost* host(const QUuid& tab) const;
    ConnectionButton* connectionButton() const { return m_connection; }
    // What the connection popover's "設定を開く" does: the window opens its settings page.
    void setOpenSettings(std::function<void()> open);
    QWidget* tabStrip() const { return m_strip; }
    QWidget* area() const { return m_area; }
    NoticeBand* noticeBand() const { return m_notice; }
    NoticeBand* agentBand() const { return m_agentBand; }
    Button* layoutButton() const { return m_layoutButton; }
    Button* newButton() const { return m_newButton; }
    Button* closeButton() const { return m_closeButton; }
    // The menus as they would open now.
    QMenu* makeLayoutMenu(QWidget* parent);
    QMenu* makeNewMenu(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncHosts();
    void rebuildStrip();
    void rebuildBands();
    void layoutArea();

    ProjectModel& m_model;
    TerminalsModel& m_terminals;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_bar = nullptr;
    QHBoxLayout* m_barLayout = nullptr;
    QWidget* m_strip = nullptr;
    ConnectionButton* m_connection = nullptr;
    Button* m_layoutButton = nullptr;
    Button* m_newButton = nullptr;
    Button* m_closeButton = nullptr;
    NoticeBand* m_notice = nullptr;
    NoticeBand* m_agentBand = nullptr;
    QWidget* m_area = nullptr;
    QWidget* m_divider = nullptr;
    QLabel* m_empty = nullptr;
    IdMap<TerminalHost*> m_hosts;
};

} // namespace wexly
