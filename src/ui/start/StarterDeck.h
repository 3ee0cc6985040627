// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The quick-start starters offered as cards: the one rule that decides which starters show
// and in which order (shared by the empty board's start panel and the AI panel's empty
// state), the deck view with its goal chips, cards and seen line, and the card itself.

#include "domain/project/Starter.h"
#include "ui/design/Transition.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace wexly {

class Button;
class ProjectModel;
struct ProjectFacts;

namespace StarterDeckRules {

enum class Style { origin, panel };

// The starters to show, in display order: the first search results for a query (6 for the
// start panel, 5 for the AI panel), else every starter of the goal, else the recommendations
// for the facts (6 or 4). The facts are asked for only for the recommendations.
QList<Starter> shown(const std::function<ProjectFacts()>& facts, Style style, const QString& query,
                     std::optional<Starter::Goal> goal);
QList<Starter> shown(const ProjectModel& model, Style style, const QString& query, std::optional<Starter::Goal> goal);
// A starter that can only start with the AI, while no key is set.
bool needsKey(const ProjectFacts& facts, const Starter& starter);

} // namespace StarterDeckRules

// One starter as a card: icon tile, name, summary, tags and the form drawing; it lifts while
// hovered and sinks while pressed.
class StarterCard final : public QAbstractButton {
    Q_OBJECT
public:
    StarterCard(const Starter& starter, bool needsKey, QWidget* parent = nullptr);
    ~StarterCard() override;

    const Starter& starter() const { return m_starter; }
    bool needsKey() const { return m_needsKey; }
    bool isHovered() const { return m_hovered; }
    // The texts of the tags, in order.
    QStringList tags() const;
    // How far the hover look has come (0 to 1).
    double hoverAmount() const { return m_hover.value(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Starter m_starter;
    bool m_needsKey;
    bool m_hovered = false;
    Transition m_hover;
    Transition m_press;
};

// The deck: goal chips (or the search header), the cards and the seen line. Its goal belongs
// to the owner: the deck reports chip clicks and shows whatever goal it is given.
class StarterDeck final : public QWidget {
    Q_OBJECT
public:
    StarterDeck(ProjectModel& model, StarterDeckRules::Style style, QWidget* parent = nullptr);
    ~StarterDeck() override;

    void setQuery(const QString& query);
    const QString& query() const { return m_query; }
    void setGoal(std::optional<Starter::Goal> goal);
    std::optional<Starter::Goal> goal() const { return m_goal; }
    // What a card that needs the key opens instead of starting (the AI settings page).
    void setOpenSettings(std::function<void()> open) { m_openSettings = std::move(open); }

    // Rebuilds from the model, the query and the goal.
    void refresh();
    QList<StarterCard*> cards() const;
    // The header text while searching; empty while the chips show.
    QString headerText() const;
    // The seen line's text; empty while it is hidden.
    QString seenText() const;
    // The goal chips, "おすすめ" first; hidden while searching.
    QList<Button*> chips() const { return m_chips; }

signals:
    void goalChosen(std::optional<Starter::Goal> goal);

private:
    void cardClicked(const Starter& starter, bool needsKey);

    ProjectModel& m_model;
    StarterDeckRules::Style m_style;
    QString m_query;
    std::optional<Starter::Goal> m_goal;
    std::function<void()> m_openSettings;
    QVBoxLayout* m_cards;
    QWidget* m_chipStrip;
    QList<Button*> m_chips;
    QWidget* m_header;
    QLabel* m_headerText;
    QWidget* m_seen;
    QLabel* m_seenText;
    QList<QString> m_shownIDs;
    bool m_hasKey = true;
};

} // namespace wexly
