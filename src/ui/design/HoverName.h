// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The name card of a compact control: after the pointer rests on the control for a moment, a
// small card with its name shows just above or below it, a trailing shortcut in fullwidth
// parentheses drawn apart as a key cap. While a card shows, or shortly after one hid, the
// next control's card shows at once. The name is also the control's accessible name.

#include "ui/design/Transition.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <optional>

class QWidget;

namespace wexly {

class Timer;

class HoverName : public QObject {
    Q_OBJECT
public:
    // The preferred side of the card: above for `top`, below for every other edge.
    enum class Edge { top, bottom, leading, trailing };

    // The label and the shortcut keys of a shown name.
    struct Split {
        QString label;
        std::optional<QString> keys;
        friend bool operator==(const Split&, const Split&) = default;
    };

    // Delays of the show, in milliseconds.
    static constexpr int showDelayMs = 320;
    static constexpr int quickWindowMs = 500;
    // A control whose top lies nearer the window's top than this shows its card below.
    static constexpr int nearTopLimit = 30;

    // Gives `control` the name `name`, a localisation key; the object lives with the control.
    HoverName(QWidget* control, const QString& name, Edge edge = Edge::top);
    ~HoverName() override;

    // The hover name of a control, added or replaced.
    static HoverName* install(QWidget* control, const QString& name, Edge edge = Edge::top);
    static HoverName* of(const QWidget* control);

    void setName(const QString& name);
    const QString& name() const { return m_name; }
    Edge edge() const { return m_edge; }

    // Separates a trailing shortcut "（⇧⌘F）" from the text.
    static Split split(const QString& text);
    // The card of a name as shown: split from the looked-up text, its chords in the shown
    // key names ("設定（⌘,）" gives "設定" and "Ctrl+,").
    static Split shown(const QString& name);
    // The control's accessible name: the looked-up text, its chords in the shown key names.
    static QString accessibleName(const QString& name);

    bool isHovered() const { return m_hovered; }
    bool isShown() const { return m_shown; }
    // The side the card goes to now.
    Edge effectiveEdge() const;
    // The card window while shown.
    QWidget* card() const;
    // The fade of the last show, in seconds.
    double fadeSeconds() const { return m_fadeSeconds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Card;

    void hover(bool hovering);
    void show(bool quick);
    void hide();
    void dropCard();

    QPointer<QWidget> m_control;
    QString m_name;
    Edge m_edge;
    bool m_hovered = false;
    bool m_shown = false;
    double m_fadeSeconds = 0;
    std::unique_ptr<Timer> m_task;
    QPointer<Card> m_card;
};

} // namespace wexly
