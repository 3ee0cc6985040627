// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two banners over the canvas that offer a catch-up: one for a tour an outside agent
// sent, one for what others changed since the person's last visit. The canvas decides which
// one is present and where; a banner only draws itself and hands its buttons' clicks to the
// tour player, the board model or the project model. A press anywhere on a banner stays
// there, so nothing moves on the canvas beneath.

#include "domain/board/Activity.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/StageLayout.h"
#include "ui/design/Transition.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;

namespace wexly {

class BoardModel;
class GlassPanel;
class ProjectModel;
class Timer;

// What the two banners share: the badge, the two text lines, the buttons and the panel, and
// their entrance (fading in while sliding 8 points down, after a delay).
class CatchupBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int bannerWidth = 460;

    ~CatchupBanner() override;

    QString title() const;
    QString detail() const;
    // How far the entrance has come, 0 to 1.
    double appeared() const { return m_appear.value(); }
    // Brings the texts up to date from the models.
    virtual void refresh() = 0;
    // Whether there is anything to show (a received banner without a tour shows nothing).
    bool hasContent() const { return m_hasContent; }

protected:
    CatchupBanner(ProjectModel& model, QString symbol, double symbolSize, QFont::Weight symbolWeight, bool wrapsTitle,
                  int appearDelayMs, QWidget* parent);
    BoardModel* board() const;
    void setTexts(const QString& title, const QString& detail);
    // Adds a button at the end of the row.
    void addButton(QWidget* button);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    QPointer<ProjectModel> m_model;
    bool m_hasContent = true;

private:
    class Content;
    void appearFrame();

    Content* m_content = nullptr;
    GlassPanel* m_panel = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    Transition m_appear;
    std::unique_ptr<Timer> m_appearDelay;
};

class ReceivedCatchupCard final : public CatchupBanner {
    Q_OBJECT
public:
    explicit ReceivedCatchupCard(ProjectModel& model, QWidget* parent = nullptr);
    void refresh() override;
};

class SinceLastVisitCard final : public CatchupBanner {
    Q_OBJECT
public:
    explicit SinceLastVisitCard(ProjectModel& model, QWidget* parent = nullptr);
    void refresh() override;

    // The count line and the names line for these updates.
    static QString countLine(qsizetype count);
    static QString namesLine(const QList<Activity>& updates);
};

// The canvas slot that holds whichever banner the stage chooses, centred 70 points below the
// top of the visible rectangle.
class CatchupCardLayer final : public CanvasLayer {
public:
    explicit CatchupCardLayer(const CanvasContext& context);
    ~CatchupCardLayer() override;
    void paint(QPainter&) override {}
    void sync() override;
    CatchupBanner* banner() const { return m_banner; }

private:
    CatchupCard m_kind = CatchupCard::none;
    QPointer<CatchupBanner> m_banner;
};

} // namespace wexly
