// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start/OriginView.h"

#include "domain/core/TextTrimming.h"
#include "domain/project/ProjectFacts.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelSkeleton.h"
#include "models/board/CanvasInteraction.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/GrowingTextEditor.h"
#include "ui/design/HoverName.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/nodes/NodeStyleRendering.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/start/OriginTile.h"
#include "ui/start/PressSinkStyle.h"
#include "ui/start/StarterDeck.h"
#include "ui/start/StarterGlyph.h"
#include "ui/start/ThemedLabel.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace wexly {

namespace {

// Builds and runs the start panel: header, prompt, goal tabs, a scrolling grid of starter cards
// and manual tools, with a brief in place of the main page once a starter is chosen. The cards
// follow from the project, m_text and m_goal; setText(), setGoal() and move() change the state and
// then refresh the goal row and tiles from shown(). Most rows sit in a Rise, which appear()
// springs into place at the first show. After rows change, placePanel() sizes the panel and its
// holder, since the scroll area does not do it.
QLabel* plainLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
{
    return new ThemedLabel(text, font, color, parent);
}

QWidget* symbolLabel(const QString& symbol, const ThemeColor& color, double size, QWidget* parent)
{
    return new SymbolLabel(symbol, color, size, QFont::Normal, parent);
}

// The chip telling what Return does: a text on a faint rounded fill.
class ReturnChip final : public QWidget {
public:
    explicit ReturnChip(QWidget* parent) : QWidget(parent)
    {
        setFont(Theme::label());
        setFixedHeight(22);
    }
    void setText(const QString& text)
    {
        if (m_text == text)
            return;
        m_text = text;
        // The width follows the text, so the prompt's layout has to ask for the size again.
        updateGeometry();
        update();
    }
    const QString& text() const { return m_text; }
    QSize sizeHint() const override
    {
        // The 14 is 7 on either side: a text 60.3 wide makes a chip 75 wide after rounding up.
        return QSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text) + 14)), 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(StarterGlyph::rounded(QRectF(rect()), 5), Theme::resolve(Theme::ink().withOpacity(0.07), this));
        painter.setPen(Theme::resolve(Theme::text2(), this));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// Trailing slashes go first, so "/work/demo/" gives "demo". A path without a slash comes back
// whole, since lastIndexOf() is -1 and the cut starts at 0. "/" alone keeps its slash in the loop
// and yields an empty name.
QString lastComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// A text in one line that never grows the panel: elided to the width it is given.
class ElidedLabel final : public QWidget {
public:
    ElidedLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
        : QWidget(parent), m_text(text), m_color(color)
    {
        setFont(font);
        // With Ignored the layout disregards the text's own width and hands out what is left in
        // the row; paintEvent() then elides to that.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(int(std::ceil(QFontMetricsF(font).height())));
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Theme::resolve(m_color, this));
        const QFontMetricsF metrics(font());
        painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
    ThemeColor m_color;
};

// A capsule button: a symbol, a label and an optional key cap, on a faint fill with a hairline.
class CapsuleButton final : public QAbstractButton {
public:
    // The defaults are the look of the manual tools on the main page; the back button of the brief
    // overrides most of them. An empty `key` means no key cap, and sizeHint() then leaves out its
    // width and gap too.
    struct Look {
        QString symbol;
        double symbolSize = 11.5;
        QFont::Weight symbolWeight = QFont::Normal;
        QString label;
        QString key;
        double keyPadding = 5;
        double keyHeight = 16;
        double keyRadius = 4;
        double leftPadding = 10;
        double rightPadding = 10;
        double height = 30;
        double spacing = 6;
        double fill = 0.04;
    };
    CapsuleButton(Look look, QWidget* parent) : QAbstractButton(parent), m_look(std::move(look)), m_hover(0, [this] { update(); })
    {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches it; a click leaves the keys in the prompt.
        setFocusPolicy(Qt::TabFocus);
        // This is for whoever reads the button's text. What is drawn comes from m_look, so setting
        // the text later would not change the picture.
        setText(m_look.label);
        setFont(Theme::font(12, QFont::Medium));
    }
    QSize sizeHint() const override
    {
        // Adds up the same pieces in the same order as paintEvent() walks through them, so a
        // change to one needs the other. With the default look, no key and a label 40 wide: 10 +
        // 13.8 + 6 + 40 + 10 = 79.8, so 80.
        const double w = m_look.leftPadding + m_look.symbolSize * 1.2 + m_look.spacing +
                         QFontMetricsF(font()).horizontalAdvance(m_look.label) +
                         (m_look.key.isEmpty() ? 0 : m_look.spacing + keyWidth()) + m_look.rightPadding;
        return QSize(int(std::ceil(w)), int(m_look.height));
    }

protected:
    bool event(QEvent* event) override
    {
        // The highlight follows hover events alone; they still go on to the base class.
        if (const std::optional<bool> hovering = hoverChange(*event))
            m_hover.animateTo(*hovering ? 1 : 0, Curve::easeOut(0.12));
        return QAbstractButton::event(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The outline is 1 wide and centred on its path. Without the half unit of inset its outer
        // half would fall outside the widget and be cut off.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath capsule = StarterGlyph::rounded(shape, shape.height() / 2);
        painter.fillPath(capsule, Theme::resolve(Theme::ink().withOpacity(m_look.fill), this));
        // The shared hover highlight over the fill.
        HoverButtonStyle().paintBehind(painter, shape, this, ButtonLook{m_hover.value(), isDown() ? 1.0 : 0.0});
        painter.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
        painter.drawPath(capsule);
        const QColor color = Theme::resolve(Theme::text2(), this);
        double x = m_look.leftPadding;
        const double symbolBox = m_look.symbolSize * 1.2;
        SymbolIcon::paint(painter, QRectF(x, 0, symbolBox, height()), m_look.symbol, color, m_look.symbolSize,
                          m_look.symbolWeight);
        x += symbolBox + m_look.spacing;
        painter.setFont(font());
        painter.setPen(color);
        const double labelWidth = QFontMetricsF(font()).horizontalAdvance(m_look.label);
        // One unit more than measured, so that rounding cannot clip the last character.
        painter.drawText(QRectF(x, 0, labelWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_look.label);
        x += labelWidth + m_look.spacing;
        if (m_look.key.isEmpty())
            return;
        const QRectF cap(x, (height() - m_look.keyHeight) / 2, keyWidth(), m_look.keyHeight);
        painter.setPen(QPen(Theme::resolve(Theme::pillLine(), this), 1));
        painter.drawPath(StarterGlyph::rounded(cap.adjusted(0.5, 0.5, -0.5, -0.5), m_look.keyRadius));
        painter.setFont(Theme::label());
        painter.setPen(Theme::resolve(Theme::text3(), this));
        painter.drawText(cap, Qt::AlignCenter, m_look.key);
    }

private:
    double keyWidth() const
    {
        // Shared by sizeHint() and paintEvent(), so the cap drawn is as wide as the room kept for
        // it.
        return QFontMetricsF(Theme::label()).horizontalAdvance(m_look.key) + 2 * m_look.keyPadding;
    }
    Look m_look;
    Transition m_hover;
};

// A small capsule of a symbol and a text.
class TagLabel final : public QWidget {
public:
    TagLabel(const QString& text, const QString& symbol, QWidget* parent)
        : QWidget(parent), m_text(text), m_symbol(symbol)
    {
        setFont(Theme::font(11, QFont::Medium));
        // The size is fixed once from the text, so the font has to be set before this line.
        setFixedSize(sizeHint());
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        // Left padding 8, the symbol's box 11.4, a gap of 4, the text and 8 on the right: a text
        // 50 wide gives 81.4, so 82. paintEvent() repeats these offsets by hand.
        return QSize(int(std::ceil(8 + 9.5 * 1.2 + 4 + QFontMetricsF(font()).horizontalAdvance(m_text) + 8)), 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(StarterGlyph::rounded(QRectF(rect()), 11), Theme::resolve(Theme::ink().withOpacity(0.06), this));
        const QColor color = Theme::resolve(Theme::text2(), this);
        SymbolIcon::paint(painter, QRectF(8, 0, 9.5 * 1.2, 22), m_symbol, color, 9.5, QFont::DemiBold);
        painter.setPen(color);
        painter.drawText(QRectF(8 + 9.5 * 1.2 + 4, 0, width(), 22), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
    QString m_symbol;
};

// The starter's drawing on its tinted box.
class GlyphBox final : public QWidget {
public:
    GlyphBox(StarterForm form, QWidget* parent) : QWidget(parent), m_form(form) { setFixedSize(150, 110); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(StarterGlyph::rounded(QRectF(rect()), 14), Theme::resolve(Theme::aiBackground(), this));
        // Centres a drawing of 96 by 67 in the box of 150 by 110, at 27 from the left and 21.5
        // from the top.
        StarterGlyph::paint(painter, QRectF((150 - 96) / 2.0, (110 - 67) / 2.0, 96, 67), m_form, Appearance::isDark(this));
    }

private:
    StarterForm m_form;
};

// The note's rounded box; a click anywhere in it focuses the note.
class NoteBox final : public QWidget {
public:
    explicit NoteBox(QWidget* parent) : QWidget(parent) {}
    // Both callbacks are filled in by buildBrief(). Either may be empty: the box then counts as
    // unfocused, or a click does nothing.
    std::function<bool()> focused;
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = focused && focused();
        // Half of the thicker 1.5 outline, so the focused border stays inside the widget and the
        // shape does not move when the focus changes.
        const QRectF shape = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        const QPainterPath path = StarterGlyph::rounded(shape, 14);
        painter.fillPath(path, Theme::resolve(Theme::card(), this));
        painter.setPen(QPen(Theme::resolve(on ? Theme::aiLine() : Theme::pillLine(), this), on ? 1.5 : 1));
        painter.drawPath(path);
    }
    void mousePressEvent(QMouseEvent*) override
    {
        if (onClick)
            onClick();
    }
};

constexpr Spring riseSpring{0.5, 0.86, 0};

} // namespace

// One element of the entrance: it holds its content lower and transparent until its delay
// has passed, then springs it into place.
class OriginView::Rise final : public QWidget {
public:
    // The wrapper becomes the parent of the content, so deleting a Rise deletes the widget in it;
    // refreshTiles() depends on that when it throws tiles away. With `settled` the value starts at
    // 1 and the content stands in place at once, without an opacity effect.
    Rise(QWidget* content, double drop, QWidget* parent, bool settled = false)
        : QWidget(parent), m_content(content), m_drop(drop), m_value(settled ? 1 : 0, [this] { apply(); })
    {
        content->setParent(this);
        setSizePolicy(content->sizePolicy());
        setMinimumSize(content->minimumSize());
        setMaximumSize(content->maximumSize());
        content->installEventFilter(this);
        apply();
    }
    QWidget* content() const { return m_content; }
    // Clamped because Grid uses it as the opacity of a card's shadow, and the spring may run past
    // 1.
    double value() const { return std::clamp(m_value.value(), 0.0, 1.0); }
    void start(double delaySeconds, const Curve& curve)
    {
        // Until the timer fires the content stays lowered and transparent but already takes its
        // room in the layout. The delay is turned into whole milliseconds, so 0.045 becomes 45.
        // Starting again replaces a timer still held here.
        m_timer = Clock::shared().startSingleShot(int(std::lround(delaySeconds * 1000)), [this, curve] {
            m_value.animateTo(1, curve);
            apply();
        });
    }
    void settle()
    {
        m_timer.reset();
        m_value.jumpTo(1);
        apply();
    }
    QSize sizeHint() const override { return m_content->sizeHint(); }
    QSize minimumSizeHint() const override { return m_content->minimumSizeHint(); }
    bool hasHeightForWidth() const override { return m_content->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        // Never below what the content's rows need at their least.
        return std::max(m_content->heightForWidth(width), m_content->minimumSizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent*) override { apply(); }
    // The wrapper sets its content's geometry by hand and has no layout of its own, so it has to
    // pass a changed size on itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The content's size needs reach the panel's layout through the wrapper.
        if (watched == m_content && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const double v = m_value.value();
        // Uses the unclamped value, so the overshoot shows as movement: with a drop of 10 the
        // content is 10 lower at 0, 5 lower at 0.5 and 1 higher at 1.1.
        m_content->setGeometry(rect().translated(0, int(std::lround(m_drop * (1 - v)))));
        const double opacity = std::clamp(v, 0.0, 1.0);
        // Just under 1, so that a spring creeping up on its end value does not keep the effect
        // alive.
        if (opacity >= 0.999) {
            // Settled: no effect left to slow down painting.
            if (m_effect) {
                // Qt deletes the old effect in this call, so the pointer is cleared right after;
                // otherwise the next apply() would use a deleted object.
                m_content->setGraphicsEffect(nullptr);
                m_effect = nullptr;
            }
        } else {
            if (!m_effect) {
                m_effect = new QGraphicsOpacityEffect(this);
                m_content->setGraphicsEffect(m_effect);
            }
            m_effect->setOpacity(opacity);
        }
    }

    QWidget* m_content;
    double m_drop;
    Transition m_value;
    QGraphicsOpacityEffect* m_effect = nullptr;
    std::unique_ptr<Timer> m_timer;
};

// The prompt's text field: Return, the arrows and Escape act on the panel, except while an
// input method is composing.
class OriginView::PromptField final : public QLineEdit {
public:
    PromptField(OriginView& view, QWidget* parent) : QLineEdit(parent), m_view(view)
    {
        setFrame(false);
        setFont(Theme::font(15));
        setObjectName(QStringLiteral("origin.prompt"));
        setAttribute(Qt::WA_InputMethodEnabled);
    }
    bool composing() const { return m_composing; }

protected:
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        // A non-empty pre-edit string is input not yet committed. The first event without one ends
        // the composition.
        m_composing = !event->preeditString().isEmpty();
        QLineEdit::inputMethodEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // While composing, Return picks a candidate and the arrows move among them. Handled by the
        // panel, the same Return would submit a half-written text.
        if (m_composing) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: m_view.submit(); return;
        case Qt::Key_Down:
            // move() returns false when there are no cards; the key then falls through to the line
            // edit.
            if (m_view.move(1))
                return;
            break;
        case Qt::Key_Up:
            if (m_view.move(-1))
                return;
            break;
        // Works in two steps: with text in the field it clears the text, and the next Escape
        // dismisses the panel. The key is consumed here either way.
        case Qt::Key_Escape:
            if (!m_view.text().isEmpty())
                m_view.setText(QString());
            else if (BoardModel* board = m_view.board())
                board->dismissOrigin();
            return;
        default: break;
        }
        QLineEdit::keyPressEvent(event);
    }
    void showEvent(QShowEvent* event) override
    {
        // Coloured in the appearance the panel is shown in.
        QPalette palette = this->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, Theme::resolve(Theme::text(), this));
        palette.setColor(QPalette::PlaceholderText, Theme::resolve(Theme::text3(), this));
        setPalette(palette);
        QLineEdit::showEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // The parent is the prompt row, whose outline depends on this field's focus and would not
        // repaint on its own.
        parentWidget()->update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // Leaving the field ends the composition for the panel. A flag left set would send the
        // next Return to the line edit instead of submit().
        m_composing = false;
        parentWidget()->update();
    }

private:
    OriginView& m_view;
    bool m_composing = false;
};

// The prompt's rounded row: focused outline, shadow; a click anywhere focuses the field.
class OriginView::PromptRow final : public QWidget {
public:
    explicit PromptRow(QWidget* parent) : QWidget(parent) { setFixedHeight(52); }
    // Set by buildMain() after the row is made, hence the null checks in painting and pressing.
    QLineEdit* field = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = field && field->hasFocus();
        const QRectF shape = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        const QPainterPath path = StarterGlyph::rounded(shape, 14);
        wexly::Shadow::paintPath(painter, path, Theme::resolve(Theme::shadow(), this), 14, QPointF(0, 6));
        painter.fillPath(path, Theme::resolve(Theme::card(), this));
        painter.setPen(QPen(Theme::resolve(on ? Theme::aiLine() : Theme::pillLine(), this), on ? 1.5 : 1));
        painter.drawPath(path);
    }
    void mousePressEvent(QMouseEvent*) override
    {
        if (field)
            field->setFocus(Qt::MouseFocusReason);
    }
};

// A goal tab: its label, and an underline while selected.
class OriginView::GoalTab final : public QAbstractButton {
public:
    // An empty goal marks the tab of recommendations. refreshGoalRow() checks the tab whose goal
    // equals m_goal, so an empty m_goal selects this one.
    GoalTab(std::optional<Starter::Goal> goal, const QString& label, QWidget* parent)
        : QAbstractButton(parent), m_goal(goal)
    {
        setText(label);
        setCheckable(true);
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        // One choice of the goals: a radio button to a reader.
        AccessibleTraits::setRole(this, QAccessible::RadioButton);
        // The chosen one is the selected item of the row; a reader says so in its own words.
        AccessibleTraits::setSelected(this, [this] { return isChecked(); });
    }
    std::optional<Starter::Goal> goal() const { return m_goal; }
    QSize sizeHint() const override
    {
        // Measured in the bold face even when the tab is drawn in the normal one, so that
        // selecting a tab does not push its neighbours aside.
        const QFont bold = Theme::font(11.5, QFont::DemiBold);
        const QFontMetricsF metrics(bold);
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 1, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        painter.setFont(Theme::font(11.5, selected ? QFont::DemiBold : QFont::Normal));
        painter.setPen(Theme::resolve(selected ? Theme::text() : Theme::text3(), this));
        // The 4 left free at the bottom make room for the underline, which a separate widget draws
        // over the tabs.
        painter.drawText(QRectF(0, 0, width(), height() - 4), Qt::AlignCenter, text());
    }

private:
    std::optional<Starter::Goal> m_goal;
};

// The selected tab's underline, one for the row, so that it slides from the tab left to the
// tab chosen (at once under reduced motion).
class OriginView::GoalUnderline final : public QWidget {
public:
    static constexpr double thickness = 1.5;

    // Covers the whole tab row, so the line can travel across tabs. It lets the mouse through, as
    // the tabs underneath would otherwise get no clicks, and it watches the row to keep its size.
    explicit GoalUnderline(QWidget* row) : QWidget(row), m_slide(1, [this] { update(); })
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        row->installEventFilter(this);
        setGeometry(row->rect());
    }
    // Under `tab` from now on, sliding there from where it is drawn.
    void moveTo(QWidget* tab)
    {
        // refreshGoalRow() calls this on each refresh; without this test an unchanged tab would
        // restart the slide.
        if (tab == m_tab)
            return;
        const bool animated = m_tab && !ReduceMotion::enabled();
        // Taken before m_tab changes, because shown() works from the current tab and slide. A goal
        // chosen in the middle of a slide thus continues from where the line is drawn. The first
        // tab has nothing to slide from and gets its line at once.
        m_from = animated ? shown() : QRectF();
        m_tab = tab;
        if (animated) {
            m_slide.jumpTo(0);
            m_slide.animateTo(1, Curve::easeOut(0.2));
        } else {
            m_slide.jumpTo(1);
        }
        raise();
        update();
    }
    // The line as drawn now; it follows its tab's place once there.
    QRectF shown() const
    {
        if (!m_tab)
            return {};
        const QRect at = m_tab->geometry();
        // QRect::bottom() is one less than the lower edge, hence the + 1: in a tab at y 0 and 22
        // high the line runs from 20.5 to 22.
        const QRectF to(at.x(), at.bottom() + 1 - thickness, at.width(), thickness);
        const double t = m_slide.value();
        // Once there, the line is taken from the tab's live geometry, so it follows when the tabs
        // are placed anew. On the way, a slide from x 0 to x 80 stands at 40 when t is 0.5.
        if (t >= 1 || m_from.isNull())
            return to;
        const auto mixed = [t](double a, double b) { return a + (b - a) * t; };
        return QRectF(mixed(m_from.x(), to.x()), mixed(m_from.y(), to.y()), mixed(m_from.width(), to.width()),
                      mixed(m_from.height(), to.height()));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            setGeometry(parentWidget()->rect());
        // False lets the row handle the event as well; this filter just watches.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        const QRectF line = shown();
        if (line.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(StarterGlyph::rounded(line, line.height() / 2), Theme::resolve(Theme::text(), this));
    }

private:
    Transition m_slide;
    QPointer<QWidget> m_tab;
    QRectF m_from;
};

// The card grid: tiles in 2 or 3 flexible columns, 10 apart, padded 6 above and below and 4
// at the sides.
class OriginView::Grid final : public QWidget {
public:
    explicit Grid(QWidget* parent) : QWidget(parent) {}
    // The built items of `count` cards: the cards not yet in reach take their room only.
    void setItems(QList<QWidget*> items, int columns, qsizetype count)
    {
        m_items = std::move(items);
        // The height counts the cards not built yet, so the scroll bar covers them too, and
        // scrolling there is what gets them built. The count is raised to the number of items in
        // case it is passed too small.
        m_count = std::max(count, m_items.size());
        m_columns = columns;
        for (QWidget* item : m_items)
            if (item->parentWidget() != this)
                item->setParent(this);
        setFixedHeight(contentHeight());
        place();
        // Showing comes last: setParent() hides a widget, and a tile back from the pool was hidden
        // earlier. Placed first, it does not flash up at its old position.
        for (QWidget* item : m_items)
            item->show();
    }
    void setColumns(int columns)
    {
        if (m_columns == columns)
            return;
        m_columns = columns;
        setFixedHeight(contentHeight());
        place();
    }
    int columns() const { return m_columns; }
    int contentHeight() const
    {
        // Rounds up to full rows: 8 cards in 3 columns make (8 + 2) / 3 = 3 rows, so 6 + 396 + 20
        // + 6 = 428. Without cards just the padding of 12 remains.
        const int rows = (int(m_count) + m_columns - 1) / m_columns;
        return rows == 0 ? 12 : int(6 + rows * OriginTile::cardHeight + (rows - 1) * 10 + 6);
    }

    // A tile's lift or press moved its shadow.
    void shadowMoved(OriginTile* tile)
    {
        // The repainted area is the tile's rectangle in grid coordinates widened by the shadow's
        // reach; repainting the tile alone would leave traces of the old shadow around it.
        if (tile->isVisibleTo(this))
            update(QRect(tile->mapTo(this, QPoint(0, 0)), tile->size()).marginsAdded(OriginTile::shadowReach()));
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    // The shadows of lifted cards, behind all cards and whole: a tile's own margin is only
    // as wide as the grid's padding.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool dark = Appearance::isDark(this);
        for (QWidget* item : std::as_const(m_items)) {
            auto* rise = dynamic_cast<Rise*>(item);
            auto* tile = rise ? qobject_cast<OriginTile*>(rise->content()) : nullptr;
            // Skips hidden tiles and those at rest, including a lift that the spring has carried
            // below 0.
            if (!tile || !tile->isVisibleTo(this) || tile->liftAmount() <= 0)
                continue;
            painter.save();
            // Ties the shadow to the tile's entrance: the Rise's opacity effect covers the tile,
            // not what the grid paints behind it.
            painter.setOpacity(rise->value());
            // paintShadow() works in tile coordinates. mapTo() goes through the Rise, so the drop
            // of the entrance is included.
            painter.translate(tile->mapTo(this, QPoint(0, 0)));
            tile->paintShadow(painter, dark);
            painter.restore();
        }
    }

private:
    void place()
    {
        // At a width of 600 and 3 columns: 592 inside, less two gaps of 10, makes columns of
        // 190.67, and the second card starts at 4 + 200.67 = 204.67.
        const double inner = width() - 8;
        const double column = (inner - 10 * (m_columns - 1)) / m_columns;
        for (int i = 0; i < m_items.size(); ++i) {
            const int row = i / m_columns, col = i % m_columns;
            const QRectF cell(4 + col * (column + 10), 6 + row * (OriginTile::cardHeight + 10), column,
                              OriginTile::cardHeight);
            // The item is larger than its cell by the tile's margins, so that
            // OriginTile::cardRect() lands on the cell again. The first cell at (4, 6) gives an
            // item at (0, 1). The gap of 10 has room for the margins of two neighbours.
            const QRectF grown =
                cell.adjusted(-OriginTile::horizontalMargin, -OriginTile::verticalMargin, OriginTile::horizontalMargin,
                              OriginTile::verticalMargin);
            m_items[i]->setGeometry(grown.toAlignedRect());
        }
    }
    QList<QWidget*> m_items;
    qsizetype m_count = 0;
    int m_columns = 3;
};

OriginView::OriginView(ProjectModel& model, double available, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_available(available)
{
    setObjectName(QStringLiteral("origin.area"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The holder keeps the size that placePanel() gives it. A resizable widget would be fitted to
    // the viewport instead.
    setWidgetResizable(false);

    // Created without a parent; setWidget() below takes ownership. The holder fills the area
    // around the panel, and presses on it go to the canvas.
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    m_panel = new QWidget(holder);
    m_panel->setObjectName(QStringLiteral("origin"));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the project, the close button.
    auto* header = new QWidget(m_panel);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    auto* dot = new QWidget(header);
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(QString());
    dot->installEventFilter(this);
    // eventFilter() recognises the dot by this name and paints it, so the name must be the same in
    // both places.
    dot->setObjectName(QStringLiteral("origin.dot"));
    headerRow->addWidget(dot, 0, Qt::AlignVCenter);
    auto* name = new ElidedLabel(lastComponent(model.project().rootURL), Theme::font(12, QFont::DemiBold), Theme::text2(),
                                 header);
    name->setObjectName(QStringLiteral("origin.project"));
    headerRow->addWidget(name, 1);
    auto* close = new Button(header);
    close->setObjectName(QStringLiteral("origin.close"));
    close->setButtonStyle(std::make_shared<HoverButtonStyle>());
    close->setSymbol(QStringLiteral("xmark"));
    close->setFont(Theme::font(10, QFont::DemiBold));
    close->setLabelColor(Theme::text3());
    close->setShapeSize(QSizeF(24, 24));
    HoverName::install(close, QStringLiteral("閉じる（esc。⌘K で戻る）"), HoverName::Edge::top);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (BoardModel* b = board())
            b->dismissOrigin();
    });
    headerRow->addWidget(close);
    column->addWidget(rise(header, 0));

    m_main = buildMain();
    column->addWidget(m_main);

    setWidget(holder);
    // The holder and the viewport are watched for presses outside the panel, the panel itself for
    // changed rows and clicks on its background.
    holder->installEventFilter(this);
    viewport()->installEventFilter(this);
    m_panel->installEventFilter(this);

    // Title, placeholder, key hint and the key marks on the cards depend on these facts, so a
    // change in one refreshes them all.
    connect(&model.boards(), &ProjectBoards::scannedFactsChanged, this, [this] { refresh(); });
    connect(&model.settings(), &AppSettings::hasAPIKeyChanged, this, [this] { refresh(); });
    connect(&model.settings(), &AppSettings::providerChanged, this, [this] { refresh(); });
    // Both calls come last because they work on widgets that buildMain() creates. The width is set
    // first, since it decides the number of columns and with it the tiles that refresh() needs.
    setAvailable(available);
    refresh();
}

OriginView::~OriginView() = default;

// The panel belongs to a board that is empty or for which it was forced. A dismissal wins over
// both, and without a board there is no panel. OriginLayer's destructor relies on the same answer
// when boards change.
bool OriginView::isShown(const ProjectModel& model)
{
    const BoardModel* shown = model.boards().boardModel();
    if (!shown)
        return false;
    if (!shown->board().nodes.isEmpty() && !shown->originForced())
        return false;
    if (shown->originDismissed())
        return false;
    const CanvasInteraction* controller = shown->interaction();
    // An in-place edit, the palette and the file picker each come in front of the panel with
    // the keyboard; it steps aside while they are open.
    if (controller && (controller->isEditing() || controller->filePickerOpen()))
        return false;
    return !model.layout().paletteMode().has_value();
}

// Leaves 24 free at either side within limits of 320 and 600: 500 gives 452, 700 gives 600, and
// 300 gives 320, wider than the area itself. An infinite width counts as the widest; NaN fails the
// comparison with 0 and gives the narrowest.
double OriginView::panelWidth(double available)
{
    if (!std::isfinite(available))
        return available > 0 ? 600 : 320;
    return std::min(std::max(available - 48, 320.0), 600.0);
}

// A full panel of 600 gets three columns; at 452, from an area of 500, it gets two.
int OriginView::columns(double width) { return width >= 480 ? 3 : 2; }

// In seconds: the header starts at 0, the title at 0.045 and the manual tools, with index 10, at
// 0.45.
double OriginView::riseDelay(int index) { return index * 0.045; }

// Puts the panel somewhat above the middle: a height of 900 gives 136. At 620 the result is 24,
// the least that lower areas get as well.
double OriginView::topInset(double areaHeight) { return std::max((areaHeight - 560) * 0.4, 24.0); }

BoardModel* OriginView::board() const { return m_model.boards().boardModel(); }

// Wraps a row and notes it for appear(). The wrapper has no parent yet; the layout or grid it is
// put into adopts it. The index is kept as a property because refreshTiles() changes it when a
// card takes another position.
OriginView::Rise* OriginView::rise(QWidget* content, int index)
{
    // Elements that come after the entrance are in place at once.
    auto* r = new Rise(content, 10, nullptr, m_appeared);
    r->setProperty("riseIndex", index);
    m_rises.append(r);
    return r;
}

// The first live wrapper with this index answers, and 0 means there is none. The list may hold
// null entries, as it does not own the wrappers.
double OriginView::riseValue(int index) const
{
    for (const QPointer<Rise>& r : m_rises)
        if (r && r->property("riseIndex").toInt() == index)
            return r->value();
    return 0;
}

// Runs once, in the constructor. The page is hidden while a brief is open and not rebuilt, so
// going back just shows it again.
QWidget* OriginView::buildMain()
{
    auto* main = new QWidget(m_panel);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addSpacing(10);
    m_title = plainLabel(QString(), Theme::font(26, QFont::DemiBold), Theme::text(), main);
    m_title->setObjectName(QStringLiteral("origin.title"));
    column->addWidget(rise(m_title, 1));

    column->addSpacing(16);
    m_promptRow = new PromptRow(main);
    auto* promptLayout = new QHBoxLayout(m_promptRow);
    promptLayout->setContentsMargins(16, 0, 16, 0);
    promptLayout->setSpacing(10);
    promptLayout->addWidget(symbolLabel(QStringLiteral("sparkles"), Theme::ai(), 14, m_promptRow));
    m_field = new PromptField(*this, m_promptRow);
    m_promptRow->field = m_field;
    promptLayout->addWidget(m_field, 1);
    m_chip = new ReturnChip(m_promptRow);
    m_chip->setObjectName(QStringLiteral("origin.returnChip"));
    m_chip->hide();
    promptLayout->addWidget(m_chip);
    // setText() writes into the field, which sends textChanged back here. It stores m_text first,
    // so the comparison stops the circle.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& value) {
        if (value != m_text)
            setText(value);
    });
    column->addWidget(rise(m_promptRow, 2));

    m_keyHint = new QWidget(main);
    auto* hintRow = new QHBoxLayout(m_keyHint);
    hintRow->setContentsMargins(0, 8, 0, 0);
    hintRow->setSpacing(6);
    hintRow->addWidget(symbolLabel(QStringLiteral("key"), Theme::waiting(), 10.5, m_keyHint));
    hintRow->addWidget(plainLabel(UIText::l(QStringLiteral("AI を使うには鍵が要ります")), Theme::font(11.5),
                                  Theme::waiting(), m_keyHint));
    auto* link = new Button(m_keyHint);
    link->setObjectName(QStringLiteral("origin.keyLink"));
    link->setText(UIText::l(QStringLiteral("鍵を入れる")));
    link->setFont(Theme::font(11.5));
    link->setLabelColor(Theme::ai());
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &QAbstractButton::clicked, this, &OriginView::openSettings);
    hintRow->addWidget(link);
    hintRow->addStretch(1);
    column->addWidget(m_keyHint);

    column->addSpacing(22);
    auto* goalRow = new QWidget(main);
    goalRow->setFixedHeight(goalLineHeight);
    auto* goalLayout = new QHBoxLayout(goalRow);
    goalLayout->setContentsMargins(0, 0, 0, 0);
    goalLayout->setSpacing(0);
    // The tabs never widen the panel, so they sit outside the row's layout; where the row is too
    // narrow for them (longer labels, a narrow window) they go on in a line below, each whole.
    m_tabs = new QWidget(goalRow);
    // The tab without a goal comes first, so goalTab(0) is that one and the goals follow in the
    // order of their enumeration.
    QList<std::optional<Starter::Goal>> goals{std::nullopt};
    for (Starter::Goal g : allCases<Starter::Goal>())
        goals.append(g);
    for (int i = 0; i < goals.size(); ++i) {
        const std::optional<Starter::Goal> g = goals[i];
        auto* tab = new GoalTab(g, g ? label(*g) : UIText::l(QStringLiteral("おすすめ")), m_tabs);
        tab->setObjectName(QStringLiteral("origin.goal.%1").arg(i));
        connect(tab, &QAbstractButton::clicked, this, [this, g] { setGoal(g); });
        m_goalTabs.append(static_cast<GoalTab*>(tab));
    }
    // The goals are one stop: Tab lands on the chosen one and the arrows choose.
    auto* goalGroup = new QButtonGroup(m_tabs);
    for (GoalTab* tab : std::as_const(m_goalTabs))
        goalGroup->addButton(tab);
    tabStopsAtChecked(goalGroup);
    // When the row's width changes, eventFilter() lays out the tabs anew, as no layout does it for
    // them.
    goalRow->installEventFilter(this);
    m_goalRow = goalRow;
    m_underline = new GoalUnderline(m_tabs);
    // Shares the row with the tabs: refreshGoalRow() shows this line while something is typed and
    // the tabs otherwise.
    m_goalLine = plainLabel(QString(), Theme::font(11.5), Theme::text3(), goalRow);
    m_goalLine->setObjectName(QStringLiteral("origin.goalLine"));
    m_goalLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    goalLayout->addWidget(m_goalLine, 1);
    column->addWidget(rise(goalRow, 3));

    column->addSpacing(10);
    m_gridArea = new QScrollArea(main);
    m_gridArea->setFrameShape(QFrame::NoFrame);
    m_gridArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Just fits two rows: 6 + 132 + 10 + 132 + 6. Further rows are reached by scrolling.
    m_gridArea->setFixedHeight(286);
    m_gridArea->setAutoFillBackground(false);
    m_gridArea->viewport()->setAutoFillBackground(false);
    // The grid takes the area's width, while its own fixed height makes it scroll.
    m_gridArea->setWidgetResizable(true);
    m_grid = new Grid(nullptr);
    m_grid->setAutoFillBackground(false);
    m_gridArea->setWidget(m_grid);
    m_gridArea->setObjectName(QStringLiteral("origin.grid"));
    // The cards are the stops, not the area that scrolls them.
    m_gridArea->setFocusPolicy(Qt::NoFocus);
    // Scrolling brings further rows into reach, whose tiles are built at that moment.
    connect(m_gridArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { refreshTiles(shown()); });
    column->addWidget(m_gridArea);

    column->addSpacing(18);
    auto* manual = new QWidget(main);
    auto* manualRow = new QHBoxLayout(manual);
    manualRow->setContentsMargins(0, 0, 0, 0);
    manualRow->setSpacing(6);
    const struct {
        const char* name;
        const char* symbol;
        const char* label;
        const char* key;
    } tools[] = {{"note", "note.text", "付箋", "N"},
                 {"file", "doc.badge.plus", "ファイル", "D"},
                 {"mode", "square.on.square.dashed", "図の型", "M"}};
    for (const auto& tool : tools) {
        CapsuleButton::Look look;
        look.symbol = QString::fromUtf8(tool.symbol);
        look.label = UIText::l(QString::fromUtf8(tool.label));
        look.key = QString::fromUtf8(tool.key);
        auto* button = new CapsuleButton(look, manual);
        button->setObjectName(QStringLiteral("origin.manual.") + QString::fromUtf8(tool.name));
        const QString which = QString::fromUtf8(tool.name);
        // The navigator's page button beside it reads "ファイル" too; this one places a file card.
        if (which == u"file")
            button->setAccessibleName(UIText::l(QStringLiteral("ファイルカード")));
        connect(button, &QAbstractButton::clicked, this, [this, which] {
            BoardModel* b = board();
            if (!b)
                return;
            // Read before the panel is dismissed. Without a controller the tool or chooser is
            // skipped, but the panel still goes.
            CanvasInteraction* controller = b->interaction();
            if (which == u"mode") {
                // Here the panel is dismissed first and the chooser opened on the bare canvas; the
                // two other tools are picked before the panel goes.
                b->dismissOrigin();
                if (controller)
                    controller->setModeChooserOpen(true);
                return;
            }
            if (controller)
                controller->setTool(which == u"note" ? CanvasTool::note : CanvasTool::file, false);
            b->dismissOrigin();
        });
        manualRow->addWidget(button);
    }
    manualRow->addStretch(1);
    column->addWidget(rise(manual, 10));
    return main;
}

// Made anew for each choice and not reused. The key state is read once for the wording, while
// start() asks again when pressed, so a brief left open while a key is entered still acts
// correctly. m_noteField points to the note of the latest brief from here on.
QWidget* OriginView::buildBrief(const Starter& starter)
{
    auto* brief = new QWidget(m_panel);
    auto* column = new QVBoxLayout(brief);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);
    const bool hasKey = m_model.boards().facts().hasKey;

    CapsuleButton::Look backLook;
    backLook.symbol = QStringLiteral("chevron.left");
    backLook.symbolSize = 10.5;
    backLook.symbolWeight = QFont::Bold;
    backLook.label = UIText::l(QStringLiteral("戻る"));
    backLook.key = QStringLiteral("esc");
    backLook.keyPadding = 4;
    backLook.keyHeight = 15;
    backLook.keyRadius = 3;
    backLook.leftPadding = 9;
    backLook.rightPadding = 7;
    backLook.height = 28;
    backLook.spacing = 5;
    backLook.fill = 0.05;
    auto* backButton = new CapsuleButton(backLook, brief);
    backButton->setObjectName(QStringLiteral("origin.back"));
    connect(backButton, &QAbstractButton::clicked, this, &OriginView::back);
    column->addWidget(backButton, 0, Qt::AlignLeft);

    column->addSpacing(14);
    auto* starterRow = new QHBoxLayout;
    starterRow->setSpacing(18);
    starterRow->addWidget(new GlyphBox(starter.form(), brief), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    QLabel* name = plainLabel(starter.displayName(), Theme::font(24, QFont::DemiBold), Theme::text(), brief);
    name->setObjectName(QStringLiteral("origin.brief.name"));
    name->setWordWrap(true);
    texts->addWidget(name);
    QLabel* summary = plainLabel(starter.displaySummary(), Theme::font(13), Theme::text2(), brief);
    summary->setWordWrap(true);
    texts->addWidget(summary);
    auto* tags = new QHBoxLayout;
    tags->setContentsMargins(0, 2, 0, 0);
    tags->setSpacing(6);
    tags->addWidget(new TagLabel(starter.readsLabel(), QStringLiteral("doc.text.magnifyingglass"), brief));
    tags->addWidget(new TagLabel(starter.displayBadge(), QStringLiteral("square.on.square.dashed"), brief));
    tags->addStretch(1);
    texts->addLayout(tags);
    texts->addStretch(1);
    starterRow->addLayout(texts, 1);
    column->addLayout(starterRow);

    column->addSpacing(18);
    auto* noteBox = new NoteBox(brief);
    noteBox->setObjectName(QStringLiteral("origin.noteBox"));
    auto* noteRow = new QHBoxLayout(noteBox);
    noteRow->setContentsMargins(16, 15, 16, 15);
    noteRow->setSpacing(10);
    noteRow->addWidget(symbolLabel(QStringLiteral("text.bubble"), Theme::text3(), 13, noteBox), 0, Qt::AlignTop);
    m_noteField = new GrowingTextEditor(UIText::l(QStringLiteral("補足があれば（例：%@）"), {UIText::l(starter.hint)}), 1, 4, 14, noteBox);
    m_noteField->setObjectName(QStringLiteral("origin.note"));
    noteRow->addWidget(m_noteField, 1);
    noteBox->focused = [field = m_noteField] { return field && field->isFocused(); };
    noteBox->onClick = [field = m_noteField] {
        if (field)
            field->setFocused(true);
    };
    // The box looks at the note's focus while painting, so a change of focus has to ask for a
    // repaint.
    connect(m_noteField, &GrowingTextEditor::focusedChanged, noteBox, [noteBox] { noteBox->update(); });
    // The starter is captured by value: the reference passed in need not outlive this call, but
    // the brief does.
    m_noteField->setOnSubmit([this, starter] { start(starter); });
    m_noteField->setOnCancel([this] {
        m_chosen.reset();
        m_brief->deleteLater();
        m_brief = nullptr;
        m_main->show();
    });
    column->addWidget(noteBox);

    column->addSpacing(14);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    QLabel* status = plainLabel(hasKey ? UIText::l(QStringLiteral("AI がプロジェクトを読み込み、このボードに作成します"))
                                       : UIText::l(QStringLiteral("AI の利用には API キーが必要です")),
                                Theme::font(11.5), hasKey ? Theme::text3() : Theme::waiting(), brief);
    status->setObjectName(QStringLiteral("origin.brief.status"));
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    actions->addWidget(status, 1);
    // Offered for starters that bring a frame of their own; the others have nothing to place
    // without the AI.
    if (starter.skeleton) {
        auto* frameOnly = new Button(brief);
        frameOnly->setObjectName(QStringLiteral("origin.frameOnly"));
        frameOnly->setButtonStyle(std::make_shared<HoverButtonStyle>());
        frameOnly->setText(UIText::l(QStringLiteral("枠のみ配置")));
        frameOnly->setFont(Theme::font(12.5, QFont::Medium));
        frameOnly->setLabelColor(Theme::text2());
        frameOnly->setHorizontalPadding(12);
        frameOnly->setShapeHeight(32);
        HoverName::install(frameOnly, UIText::l(QStringLiteral("AI を使わずに %@の枠を配置"), {UIText::l(starter.skeleton->title)}),
                           HoverName::Edge::top);
        const Starter::Skeleton skeleton = *starter.skeleton;
        // Needs no key. The board is looked up at the click, so the frame goes to the one shown
        // then, and without a board nothing happens.
        connect(frameOnly, &QAbstractButton::clicked, this, [this, skeleton] {
            BoardModel* b = board();
            if (!b)
                return;
            (void)placeSkeleton(*b, skeleton);
            b->dismissOrigin();
        });
        actions->addWidget(frameOnly);
    }
    auto* startButton = new Button(brief);
    startButton->setObjectName(QStringLiteral("origin.start"));
    startButton->setButtonStyle(std::make_shared<PressSinkStyle>());
    startButton->setSymbol(QStringLiteral("sparkles"));
    startButton->setText((hasKey ? UIText::l(QStringLiteral("開始")) : UIText::l(QStringLiteral("API キーを設定"))) +
                         QStringLiteral("  ↩"));
    startButton->setFont(Theme::font(13, QFont::DemiBold));
    startButton->setLabelColor(Theme::onAI());
    startButton->setLabelFill(Theme::aiFill(), 17);
    startButton->setHorizontalPadding(16);
    startButton->setShapeHeight(34);
    startButton->setCursor(Qt::PointingHandCursor);
    connect(startButton, &QAbstractButton::clicked, this, [this, starter] { start(starter); });
    actions->addWidget(startButton);
    column->addLayout(actions);
    return brief;
}

// Worked out anew from the project, the text and the goal on each call; no list is stored. An
// index such as m_highlighted is therefore meaningful just for the same text and goal, which is
// why setText() and setGoal() reset it.
QList<Starter> OriginView::shown() const
{
    return StarterDeckRules::shown(m_model, StarterDeckRules::Style::origin, m_text, m_goal);
}

// The cast holds because refreshTiles() puts nothing but wrapped OriginTiles into m_tileRises. The
// order is that of the cards, built ones only.
QList<OriginTile*> OriginView::tiles() const
{
    QList<OriginTile*> out;
    for (Rise* r : m_tileRises)
        out.append(static_cast<OriginTile*>(r->content()));
    return out;
}

QLineEdit* OriginView::promptField() const { return m_field; }

GrowingTextEditor* OriginView::noteField() const { return m_noteField; }

QString OriginView::note() const { return m_noteField ? m_noteField->text() : QString(); }

QString OriginView::titleText() const { return m_title->text(); }

QString OriginView::placeholderText() const { return m_field->placeholderText(); }

// Asks isHidden() rather than isVisible(), so the answer is right even while the panel itself is
// not on screen. The two functions on the goal line and the key hint do the same.
QString OriginView::returnChipText() const
{
    return m_chip->isHidden() ? QString() : static_cast<ReturnChip*>(m_chip)->text();
}

QString OriginView::goalLineText() const { return m_goalLine->isHidden() ? QString() : m_goalLine->text(); }

bool OriginView::keyHintShown() const { return !m_keyHint->isHidden(); }

void OriginView::setText(const QString& text)
{
    // Stored before the field is touched: the field's textChanged then finds the value unchanged
    // and does not call back in.
    m_text = text;
    if (m_field->text() != text)
        m_field->setText(text);
    const QList<Starter> cards = shown();
    const bool typed = !trimmedBlanks(text).isEmpty();
    // Typed text selects the first match, so Return takes that card. Text of blanks alone, or one
    // without matches, leaves nothing highlighted, and Return goes to send().
    m_highlighted = typed && !cards.isEmpty() ? std::optional<int>(0) : std::nullopt;
    refresh(cards);
}

void OriginView::setGoal(std::optional<Starter::Goal> goal)
{
    m_goal = goal;
    // The old index would point at another card in the new goal's list.
    m_highlighted.reset();
    refresh(shown());
}

// Moves the highlight around the cards and returns false when there are none, so that the caller
// can use the key otherwise. Without a highlight, down starts at the first card and up at the
// last.
bool OriginView::move(int delta)
{
    const qsizetype n = shown().size();
    if (n == 0)
        return false;
    if (!m_highlighted)
        m_highlighted = delta >= 1 ? 0 : int(n - 1);
    else
        m_highlighted = int((*m_highlighted + delta + n) % n);
    const QList<Starter> cards = shown();
    refreshTiles(cards);
    refreshGoalRow(cards);
    return true;
}

// A highlighted card wins over the typed text; without one the text itself is sent. The index is
// checked against the current list because the cards can change after the highlight was set.
void OriginView::submit()
{
    const QList<Starter> cards = shown();
    if (m_highlighted && *m_highlighted >= 0 && *m_highlighted < cards.size()) {
        // Copied before the text is cleared: setText() resets m_highlighted, so reading the index
        // afterwards would fail.
        const Starter s = cards[*m_highlighted];
        setText(QString());
        // The same test as on the tiles, so Return and a click on a card end in the same place.
        if (StarterDeckRules::needsKey(m_model.boards().facts(), s)) {
            openSettings();
            return;
        }
        choose(s);
        return;
    }
    send();
}

void OriginView::send()
{
    // Kept in a local because setText() below empties m_text. With nothing but white space the
    // function ends here and the panel stays.
    const QString trimmed = trimmedWhitespace(m_text);
    if (trimmed.isEmpty())
        return;
    setText(QString());
    // Sending does not depend on a board; one that is shown merely has its panel dismissed first.
    if (BoardModel* b = board())
        b->dismissOrigin();
    m_model.layout().setRightOpen(true);
    m_model.sendToAgent(trimmed, {}, {});
}

// Swaps the main page for the brief of this starter. A brief still open is hidden at once, which
// takes it out of the layout, and deleted later, when its own event handlers have finished.
void OriginView::choose(const Starter& starter)
{
    if (m_brief) {
        m_brief->hide();
        m_brief->deleteLater();
    }
    m_chosen = starter;
    m_main->hide();
    auto* brief = buildBrief(starter);
    // Made directly and not through rise(), so it is not part of the entrance that appear()
    // starts: it has a spring of its own, a drop of 8 and no delay.
    auto* entering = new Rise(brief, 8, m_panel);
    entering->start(0, Curve::spring(Spring{0.42, 0.88, 0}));
    m_brief = entering;
    static_cast<QVBoxLayout*>(m_panel->layout())->addWidget(entering);
    // The note gets the focus on a later turn, after the click or key that chose the card is done.
    // The guarded pointer covers a brief that was closed in between.
    QPointer<GrowingTextEditor> note = m_noteField;
    QMetaObject::invokeMethod(
        this,
        [note] {
            if (note)
                note->setFocused(true);
        },
        Qt::QueuedConnection);
    // The page shown has changed, and with it the height.
    placePanel();
}

void OriginView::back()
{
    m_chosen.reset();
    if (m_brief) {
        m_brief->hide();
        // The back button that leads here is a child of the brief and still inside its clicked
        // signal, so deleting the brief at once would destroy the sender.
        m_brief->deleteLater();
        m_brief = nullptr;
    }
    m_main->show();
    placePanel();
    // The brief held the keyboard; the prompt takes it back once the page is laid out again.
    focusPromptLater();
}

void OriginView::start(const Starter& starter)
{
    // Checked at the moment of starting, not taken from the brief's label. Without a key the brief
    // stays open and the settings are asked for.
    if (!m_model.boards().facts().hasKey) {
        openSettings();
        return;
    }
    const QString trimmed = trimmedWhitespace(note());
    // The starter is chosen before the message goes out. The note is optional: an empty one is
    // sent as well.
    m_model.chooseStarter(starter);
    m_model.sendToAgent(trimmed, {}, {});
    m_chosen.reset();
}

void OriginView::openSettings()
{
    // The callback comes from the owner of the panel; OriginLayer sets it right after
    // construction. Until then this does nothing.
    if (m_openSettings)
        m_openSettings();
}

// The visibility is checked when the queued call runs: if a brief has replaced the page by then,
// the hidden field does not take the keyboard.
void OriginView::focusPromptLater()
{
    QPointer<QLineEdit> field = m_field;
    QMetaObject::invokeMethod(
        this,
        [field] {
            if (field && field->isVisible())
                field->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void OriginView::refresh() { refresh(shown()); }

void OriginView::refresh(const QList<Starter>& cards)
{
    // One copy of the facts serves the whole pass, so the title, the hint and the key marks on the
    // cards agree with each other.
    const ProjectFacts facts = m_model.boards().facts();
    m_title->setText(facts.isEmpty() ? UIText::l(QStringLiteral("何から始めましょう"))
                                     : UIText::l(QStringLiteral("何を描きましょう")));
    m_field->setPlaceholderText(facts.hasCode()
                                    ? UIText::l(QStringLiteral("描きたいこと・知りたいことを一言で（例：構成図）"))
                                    : UIText::l(QStringLiteral("描きたいこと・知りたいことを一言で（例：ふりかえり）")));
    // The field has no label on screen, so its current placeholder serves as its name. This has to
    // follow the placeholder's update above.
    m_field->setAccessibleName(m_field->placeholderText());
    // A reader hears the panel by its title.
    m_panel->setAccessibleName(m_title->text());
    m_keyHint->setHidden(facts.hasKey);
    refreshGoalRow(cards);
    refreshTiles(cards, facts);
    // Last, because the steps before may have shown or hidden rows.
    placePanel();
}

// Switches the row between its two forms: tabs while nothing is typed, and a line about the
// matches during a search. `cards` must be the list for the current text and goal, as the wording
// and the highlight are judged by it.
void OriginView::refreshGoalRow(const QList<Starter>& cards)
{
    const QString trimmed = trimmedBlanks(m_text);
    m_chip->setHidden(m_text.isEmpty());
    // The index is compared with the list at hand, so a highlight beyond a shorter list does not
    // promise a card that Return would not use.
    const bool highlighted = m_highlighted && *m_highlighted < cards.size();
    static_cast<ReturnChip*>(m_chip)->setText(highlighted ? UIText::l(QStringLiteral("↩ 札を使う")) : UIText::l(QStringLiteral("↩ 頼む")));
    const bool searching = !trimmed.isEmpty();
    m_tabs->setHidden(searching);
    m_goalLine->setHidden(!searching);
    // After the tabs are shown or hidden, as the row's height depends on that, and before the
    // underline moves, as it reads the tabs' places.
    placeGoalTabs();
    if (searching)
        m_goalLine->setText(cards.isEmpty() ? UIText::l(QStringLiteral("合う札はありません · ↩ でこのまま頼む"))
                                            : UIText::l(QStringLiteral("「%@」に合う札"), {trimmed}));
    for (GoalTab* tab : std::as_const(m_goalTabs)) {
        const bool chosen = tab->goal() == m_goal;
        // Acts on real changes alone, so a reader does not hear the selection again at each
        // keystroke.
        if (tab->isChecked() != chosen) {
            tab->setChecked(chosen);
            AccessibleTraits::notifySelection(tab);
        }
        if (tab->isChecked() && m_underline)
            m_underline->moveTo(tab);
    }
}

QList<QRect> OriginView::goalTabPlaces(const QList<QSize>& sizes, int width)
{
    QList<QRect> places;
    int x = 0;
    int y = 0;
    for (const QSize& size : sizes) {
        // A tab that would cross the right edge starts a new line. In a width of 100, a tab of 50
        // after one of 60 goes to x 0 one line lower. The test for x > 0 leaves a tab wider than
        // the whole row where it is, without an empty line above it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += goalLineHeight + goalLineGap;
        }
        places.append(QRect(x, y, size.width(), goalLineHeight));
        x += size.width() + goalTabSpacing;
    }
    return places;
}

void OriginView::placeGoalTabs()
{
    if (!m_goalRow)
        return;
    QList<QSize> sizes;
    for (const GoalTab* tab : std::as_const(m_goalTabs))
        sizes.append(tab->sizeHint());
    // Uses the width the row has now; an event from the row brings this function back when that
    // changes.
    const QList<QRect> places = goalTabPlaces(sizes, m_goalRow->width());
    int height = goalLineHeight;
    int width = 0;
    for (qsizetype i = 0; i < places.size(); ++i) {
        m_goalTabs[i]->setGeometry(places[i]);
        // QRect's right() and bottom() lie one inside the edge, so the + 1 turns them into an
        // extent.
        height = std::max(height, places[i].bottom() + 1);
        width = std::max(width, places[i].right() + 1);
    }
    // At least as wide as the row, and wider where a single tab is. The underline covers this same
    // widget, so it has room under the tabs on each line.
    m_tabs->setGeometry(0, 0, std::max(width, m_goalRow->width()), height);
    // During a search the row holds just the line of text, so it keeps a single line's height
    // however many lines the tabs take.
    m_goalRow->setFixedHeight(m_tabs->isHidden() ? goalLineHeight : height);
}

QRectF OriginView::goalUnderline() const { return m_underline ? m_underline->shown() : QRectF(); }

// An index outside the list gives null.
QWidget* OriginView::goalTab(int index) const { return m_goalTabs.value(index); }

void OriginView::refreshTiles(const QList<Starter>& cards)
{
    refreshTiles(cards, m_model.boards().facts());
}

// Brings the grid in line with `cards`, building tiles only for the rows that can be seen. The
// costly part runs when the ids, the key state or the number in reach has changed; the highlight
// at the end is set on each call.
void OriginView::refreshTiles(const QList<Starter>& cards, const ProjectFacts& facts)
{
    QStringList ids;
    for (const Starter& s : cards)
        ids.append(s.id);
    // Cards are built as their row scrolls into view; the ones scrolled past stay.
    const int columnCount = columns(panelWidth(m_available));
    const double row = OriginTile::cardHeight + 10;
    // The lower edge of what is visible, less the grid's top padding. Unscrolled, 286 - 6 = 280
    // over rows of 142 rounds up to 2 rows, so 6 cards in 3 columns. Scrolled by 10 it is 290,
    // which touches a third row and makes 9.
    const double seen = (m_gridArea ? m_gridArea->verticalScrollBar()->value() + m_gridArea->height() : 286) - 6;
    const qsizetype reach = std::min<qsizetype>(cards.size(), qsizetype(std::ceil(seen / row)) * columnCount);
    if (ids != m_tileIDs || facts.hasKey != m_tilesHaveKey || reach != m_tileRises.size()) {
        if (facts.hasKey != m_tilesHaveKey) {
            // A tile carries its key mark: none of the kept ones fits any more.
            for (Rise* r : std::as_const(m_tilePool)) {
                // Taken out of the entrance list before being deleted. Both lists of raw pointers
                // are cleared right after, and setItems() replaces the grid's own list further
                // down, in the same call.
                m_rises.removeAll(r);
                delete r;
            }
            m_tilePool.clear();
            m_tileRises.clear();
        }
        m_tileIDs = ids;
        m_tilesHaveKey = facts.hasKey;
        // Typing goes back and forth between a few sets of cards: a starter's tile is kept,
        // hidden while its card is not shown, and comes back as it was left.
        QList<Rise*> shownRises;
        QList<QWidget*> items;
        for (int i = 0; i < reach; ++i) {
            // The pool is keyed by starter id and gives null for a starter not built yet.
            Rise* r = m_tilePool.value(cards[i].id);
            if (!r) {
                auto* tile = new OriginTile(cards[i], StarterDeckRules::needsKey(facts, cards[i]), nullptr);
                connect(tile, &OriginTile::chosen, this, [this](const Starter& s) { choose(s); });
                connect(tile, &OriginTile::settingsRequested, this, &OriginView::openSettings);
                // The grid paints the shadows behind its cards, so the tile must not paint a
                // second one; the connection below tells the grid when to do so.
                tile->setShadowDrawnBehind(true);
                connect(tile, &OriginTile::shadowMoved, m_grid, [grid = m_grid, tile] { grid->shadowMoved(tile); });
                r = rise(tile, cardRiseIndex(i));
                m_tilePool.insert(cards[i].id, r);
            }
            // A pooled tile may come back at another position than it was built for, so its index
            // is set again.
            r->setProperty("riseIndex", cardRiseIndex(i));
            shownRises.append(r);
            items.append(r);
        }
        for (Rise* r : std::as_const(m_tileRises))
            if (!shownRises.contains(r)) {
                r->hide();
                // An index no card uses, so that riseValue() does not answer with a hidden tile in
                // place of the one now shown there.
                r->setProperty("riseIndex", -1);
            }
        m_tileRises = shownRises;
        // Passes the full number of cards beside the built items, which gives the grid the height
        // of all of them.
        m_grid->setItems(items, columnCount, cards.size());
        // Cards are made as they come into reach, which puts them last in the window's Tab
        // order: Tab takes them in the grid's order, between the goals and the tools below.
        // The grid's area holds their place in the order; Qt orders only widgets that take
        // the focus, so it takes it while they are put after it.
        m_gridArea->setFocusPolicy(Qt::TabFocus);
        QWidget* previous = m_gridArea;
        for (Rise* r : std::as_const(m_tileRises))
            if (QWidget* tile = r->content()) {
                QWidget::setTabOrder(previous, tile);
                previous = tile;
            }
        m_gridArea->setFocusPolicy(Qt::NoFocus);
    }
    const QList<OriginTile*> shownTiles = tiles();
    // Outside the test above, because the arrow keys move the highlight while the cards stay the
    // same. A tile whose state does not change ignores the call.
    for (int i = 0; i < shownTiles.size(); ++i)
        shownTiles[i]->setHighlighted(m_highlighted && *m_highlighted == i);
}

void OriginView::setAvailable(double available)
{
    // Stored first, as refreshTiles() works out the columns from it. OriginLayer::sync() calls
    // this whenever the room on the canvas changes.
    m_available = available;
    m_panel->setFixedWidth(int(panelWidth(available)));
    if (m_grid) {
        // The grid gets its columns before the tiles are counted, so both work with the same
        // number per row.
        m_grid->setColumns(columns(panelWidth(available)));
        // Another number of columns brings another number of cards within reach.
        refreshTiles(shown());
    }
    placePanel();
}

// Gives the panel the height its rows need, the holder the room around it, and centres the panel
// across. It has to run after a change of rows, width or viewport, since the scroll area leaves
// the holder's size alone.
void OriginView::placePanel()
{
    QWidget* holder = widget();
    if (!holder)
        return;
    const double top = topInset(viewport()->height());
    QLayout* column = m_panel->layout();
    // Rows just shown or hidden leave the layout outdated until its next event; activating it now
    // makes the sizes below current.
    column->activate();
    // Wrapped labels make the height depend on the width, so that is asked first. The result is
    // then held to at least the layout's minimum and its size hint, so rows are not squeezed.
    const int panelHeight = std::max(column->hasHeightForWidth() ? column->totalHeightForWidth(m_panel->width())
                                                                 : column->totalSizeHint().height(),
                                     std::max(column->totalMinimumSize().height(), column->totalSizeHint().height()));
    m_panel->resize(m_panel->width(), panelHeight);
    // In a viewport of 800 a panel of 600 stands at 100. In one of 300 the holder grows to the
    // panel's 320 and the panel starts at 0.
    const int w = std::max(viewport()->width(), m_panel->width());
    // The 16 keeps some space below the panel when the area is scrolled to its end.
    holder->resize(w, int(top) + panelHeight + 16);
    m_panel->move((w - m_panel->width()) / 2, int(top));
}

void OriginView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placePanel();
}

void OriginView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Runs at the first show alone: appear() empties the prompt, so repeating it would wipe typed
    // text when the panel is shown again.
    if (!m_appeared)
        appear();
}

void OriginView::appear()
{
    // Set before setText(), which may build tiles: a tile first made from here on is in place at
    // once and does not wait for an entrance of its own.
    m_appeared = true;
    setText(QString());
    focusPromptLater();
    for (const QPointer<Rise>& r : std::as_const(m_rises))
        if (r)
            r->start(riseDelay(r->property("riseIndex").toInt()), Curve::spring(riseSpring));
}

// Serves the goal row, the dot, the holder, the viewport and the panel. The area outside the panel
// is dealt with before the panel's own cases, and what none of them consumes goes on to the scroll
// area.
bool OriginView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_goalRow && event->type() == QEvent::Resize)
        placeGoalTabs();
    if (watched->objectName() == u"origin.dot" && event->type() == QEvent::Paint) {
        auto* dot = static_cast<QWidget*>(watched);
        QPainter painter(dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::aiFill(), dot));
        painter.drawEllipse(QRectF(dot->rect()));
        // The dot is a plain widget, so this was its whole painting and nothing is left for it to
        // do.
        return true;
    }
    // True means the canvas has received the event, so the scroll area must not act on it too.
    if ((watched == viewport() || watched == widget()) && forwardToCanvas(event))
        return true;
    if (watched == m_panel && event->type() == QEvent::LayoutRequest) {
        // Rows came, went or changed their height: the panel takes the height they need.
        const bool handled = QScrollArea::eventFilter(watched, event);
        placePanel();
        return handled;
    }
    if (watched == m_panel && event->type() == QEvent::MouseButtonPress) {
        // A click on the panel's own background puts the caret into its text field.
        if (m_chosen && m_noteField)
            m_noteField->setFocused(true);
        else
            m_field->setFocus(Qt::MouseFocusReason);
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

// Presses outside the panel belong to the canvas below, which dismisses the panel; the rest
// of that gesture follows them there.
bool OriginView::forwardToCanvas(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    QWidget* canvas = parentWidget();
    if (!canvas)
        return false;
    const QPoint global = mouse->globalPosition().toPoint();
    const QRect panelRect(m_panel->mapToGlobal(QPoint(0, 0)), m_panel->size());
    // The press decides where the whole gesture goes. One outside the panel sets m_forwarding; the
    // moves and the release then follow to the canvas even when the pointer passes over the panel.
    // A press on the panel is left to it.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && !m_forwarding) {
        if (panelRect.contains(global))
            return false;
        m_forwarding = true;
    }
    // Moves and releases that do not belong to such a press stay with the panel.
    if (!m_forwarding)
        return false;
    const QPointF local = canvas->mapFromGlobal(mouse->globalPosition());
    // A new event is needed because the original carries positions in the watched widget's
    // coordinates; the canvas gets them in its own, with the global position unchanged.
    QMouseEvent copy(type, local, mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
    // Cleared before sending, as the canvas acts on the event at once and may put this panel away.
    // No member is used after the send.
    if (type == QEvent::MouseButtonRelease)
        m_forwarding = false;
    QPointer<OriginView> self(this);
    QCoreApplication::sendEvent(canvas, &copy);
    return true;
}

} // namespace wexly
