// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shared short notice above or inside a panel: an icon for its kind, one or two lines of
// text, up to two text buttons and a close button. Its owner decides when it shows and what
// the buttons do; the band calls them only from the buttons.

#include "domain/content/ThemeColor.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace wexly {

class Button;
class GlassPanel;

class NoticeBand : public QWidget {
    Q_OBJECT
public:
    enum class Kind { info, warning, error, success };

    struct Content {
        Kind kind = Kind::info;
        // Shown as given, not looked up.
        QString text;
        std::optional<QString> actionTitle;
        std::function<void()> action;
        std::optional<QString> secondaryTitle;
        std::function<void()> secondary;
        std::function<void()> dismiss;
        // In a translucent panel of its own instead of inline.
        bool floating = false;
    };

    explicit NoticeBand(Content content, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }

    static QString symbol(Kind kind);
    static ThemeColor tint(Kind kind);

    // The parts, for the owner's layout and for tests; none when not shown.
    Button* actionButton() const { return m_action; }
    Button* secondaryButton() const { return m_secondary; }
    Button* closeButton() const { return m_close; }
    QWidget* textView() const { return m_text; }
    QWidget* row() const { return m_row; }
    GlassPanel* panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content m_content;
    QWidget* m_row = nullptr;
    QWidget* m_text = nullptr;
    Button* m_action = nullptr;
    Button* m_secondary = nullptr;
    Button* m_close = nullptr;
    GlassPanel* m_panel = nullptr;
};

} // namespace wexly
