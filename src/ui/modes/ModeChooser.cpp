// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/modes/ModeChooser.h"

#include "domain/slides/SlideSize.h"
#include "models/board/CanvasInteraction.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <functional>
#include <memory>

namespace wexly {

namespace {

// Points shared by measuring and painting. An entry's text starts symbolBox + partGap = 32 points
// from its left edge, and the size chips are indented by the same sum to line up under it.
constexpr double symbolBox = 22;
constexpr double partGap = 10;
constexpr double rowInsetX = 10;
constexpr double rowInsetY = 7;
// The palette's inner width: its 300 points less 6 on each side.
constexpr double rowWidth = ModeChooser::width - 12;

QFont titleFont() { return Theme::font(12.5, QFont::DemiBold); }
QFont summaryFont() { return Theme::font(11); }

// Height the text takes once wrapped at word breaks within the width. The 1e6 tall rectangle
// leaves width as the only limit, and rounding up keeps the later int casts from cutting a
// fraction off the last line.
double wrappedHeight(const QFont& font, const QString& text, double width)
{
    return std::ceil(
        QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height());
}

// A symbol in its box beside a title over a wrapped summary.
struct Entry {
    // The symbol's name, handed to SymbolIcon when painting.
    QString symbol;
    QString title;
    QString summary;

    // Lets the taller side decide: the symbol's box, or the title, a 2 point gap and the summary.
    // The width must be the one later given to paint, or the text wraps differently from what was
    // measured. At 268 points wide, the text gets 268 - 22 - 10 = 236.
    double height(double width) const
    {
        const double text = width - symbolBox - partGap;
        return std::max(symbolBox, wrappedHeight(titleFont(), title, text) + 2 +
                                       wrappedHeight(summaryFont(), summary, text));
    }

    // Repeats the arithmetic of height() on the actual box, measuring the title again to find
    // where the summary starts. Colours are resolved against the widget on each paint, so nothing
    // here holds a stale one.
    void paint(QPainter& painter, const QRectF& box, const QWidget* widget) const
    {
        SymbolIcon::paint(painter, QRectF(box.left(), box.top(), symbolBox, symbolBox), symbol,
                          Theme::resolve(Theme::text(), widget), 14);
        const double x = box.left() + symbolBox + partGap;
        const double width = box.right() - x;
        painter.setFont(titleFont());
        painter.setPen(Theme::resolve(Theme::text(), widget));
        const double titleHeight = wrappedHeight(titleFont(), title, width);
        painter.drawText(QRectF(x, box.top(), width, titleHeight), Qt::TextWordWrap, title);
        painter.setFont(summaryFont());
        painter.setPen(Theme::resolve(Theme::text2(), widget));
        painter.drawText(QRectF(x, box.top() + titleHeight + 2, width, box.bottom()), Qt::TextWordWrap, summary);
    }
};

// Fills a faint rounded ground that the content is then drawn over, so callers paint it first.
void paintHighlight(QPainter& painter, const QRectF& rect, const QWidget* widget)
{
    QPainterPath path;
    path.addRoundedRect(rect, 7, 7);
    painter.fillPath(path, Theme::resolve(Theme::ink().withOpacity(0.07), widget));
}

// A mode row: the whole rectangle is the button, highlighted while the palette says so.
class ModeRow final : public QAbstractButton {
public:
    // The entry's texts are fixed at construction, and the row's size follows from them. The row
    // keeps no hover state: it reports the pointer to the chooser and reads the answer back when
    // painting.
    ModeRow(ModeChooser& chooser, BoardMode mode, QWidget* parent)
        : QAbstractButton(parent), m_chooser(chooser), m_mode(mode),
          m_entry{symbol(mode), label(mode), summary(mode)}
    {
        setObjectName(QStringLiteral("mode.") + toString(mode));
        setAccessibleName(m_entry.title);
        // Without a focus policy, a click does not take keyboard focus from the widget that has
        // it.
        setFocusPolicy(Qt::NoFocus);
        // The casts lose nothing: the width is whole and the entry's height is a sum of whole
        // numbers. The insets added here are the ones paintEvent takes off again, which leaves the
        // entry the width it was measured with.
        setFixedSize(int(rowWidth), int(m_entry.height(rowWidth - 2 * rowInsetX) + 2 * rowInsetY));
        // Rows repaint on any hover change, because both the row losing the highlight and the one
        // gaining it must be redrawn.
        connect(&chooser, &ModeChooser::hoverChanged, this, [this] { update(); });
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Enter)
            m_chooser.rowEntered(m_mode);
        else if (event->type() == QEvent::Leave)
            m_chooser.rowLeft(m_mode);
        // The base class still has to see the event, since this override handles the button's
        // other events too.
        return QAbstractButton::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_chooser.hovered() == m_mode)
            paintHighlight(painter, QRectF(rect()), this);
        m_entry.paint(painter, QRectF(rect()).adjusted(rowInsetX, rowInsetY, -rowInsetX, -rowInsetY), this);
    }

private:
    ModeChooser& m_chooser;
    BoardMode m_mode;
    Entry m_entry;
};

// The slide row's own button: the entry alone, without a row's insets or highlight.
class SlideButton final : public QAbstractButton {
public:
    explicit SlideButton(QWidget* parent)
        : QAbstractButton(parent),
          m_entry{QStringLiteral("rectangle.on.rectangle.angled"), UIText::l(QStringLiteral("スライド")),
                  UIText::l(QStringLiteral("伝えるための一枚。資料の中に並び、資料の名前の ▶ で発表する"))}
    {
        setObjectName(QStringLiteral("mode.slide"));
        setAccessibleName(m_entry.title);
        setFocusPolicy(Qt::NoFocus);
        // Narrower than a mode row by both insets, because the surrounding row's layout margins
        // supply them here.
        const double width = rowWidth - 2 * rowInsetX;
        setFixedSize(int(width), int(m_entry.height(width)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_entry.paint(painter, QRectF(rect()), this);
    }

private:
    Entry m_entry;
};

// The slide row: its button over the size chips, highlighted as a whole.
class SlideRow final : public QWidget {
public:
    // Builds the button and then the chips, breaking the chips into lines by hand from their size
    // hints. Only the width is fixed; the height comes from the layout and so grows with the
    // number of lines.
    SlideRow(ModeChooser& chooser, const std::function<void(SlideSize)>& choose, QWidget* parent)
        : QWidget(parent), m_chooser(chooser)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(int(rowInsetX), int(rowInsetY), int(rowInsetX), int(rowInsetY));
        column->setSpacing(6);
        auto* button = new SlideButton(this);
        // The lambdas hold their own copy of choose. The parameter refers to a function object
        // that may be gone after the constructor returns, while clicks come later.
        connect(button, &QAbstractButton::clicked, this, [choose] { choose(SlideSize::wide); });
        column->addWidget(button);
        // The chips run under the label and go on below when the row is full, so that no
        // chip is cut at the palette's width.
        const double room = rowWidth - 2 * rowInsetX - (symbolBox + partGap);
        // Width taken on the current line, gaps included.
        double used = 0;
        QHBoxLayout* chips = nullptr;
        // Closes the current line, if there is one, and starts an empty one. The stretch keeps the
        // chips packed to the left. A line joins the column only when the next one starts, so the
        // last is added after the loop.
        const auto newLine = [&] {
            if (chips) {
                chips->addStretch(1);
                column->addLayout(chips);
            }
            chips = new QHBoxLayout;
            chips->setContentsMargins(int(symbolBox + partGap), 0, 0, 0);
            chips->setSpacing(4);
            used = 0;
        };
        newLine();
        // One style object serves the chips of every slide row, created when the first row is
        // built.
        static const auto chipStyle = std::make_shared<const HoverButtonStyle>();
        for (const SlideSize size : {SlideSize::wide, SlideSize::standard, SlideSize::a4Landscape, SlideSize::a4Portrait,
                                      SlideSize::a3Landscape, SlideSize::square}) {
            auto* chip = new Button(this);
            chip->setButtonStyle(chipStyle);
            chip->setText(label(size));
            chip->setLabelFont(Theme::font(10.5, QFont::Medium));
            chip->setLabelColor(Theme::text2());
            chip->setHorizontalPadding(6);
            chip->setShapeHeight(20);
            chip->setLabelFill(Theme::ink().withOpacity(0.06), 5);
            chip->setFocusPolicy(Qt::NoFocus);
            chip->setObjectName(QStringLiteral("mode.slide.") + toString(size));
            connect(chip, &QAbstractButton::clicked, this, [choose, size] { choose(size); });
            // Read after the caption, font and padding are set, so that the hint can take them
            // into account.
            const double width = chip->sizeHint().width();
            // The 4 is the line's spacing and must match it. With 236 points of room and chips 60
            // wide, three take 60 + 64 + 64 = 188; a fourth would need 252 and goes to a new line.
            // The check for used > 0 lets a chip wider than the room stay on its own line instead
            // of leaving an empty one above it.
            if (used > 0 && used + 4 + width > room)
                newLine();
            used += (used > 0 ? 4 : 0) + width;
            chips->addWidget(chip, 0, Qt::AlignVCenter);
        }
        chips->addStretch(1);
        column->addLayout(chips);
        setFixedWidth(int(rowWidth));
        connect(&chooser, &ModeChooser::hoverChanged, this, [this] { update(); });
    }

protected:
    bool event(QEvent* event) override
    {
        // Qt sends no Leave to a parent when the pointer moves onto its child, so the highlight
        // holds while the pointer is over the button or a chip.
        if (event->type() == QEvent::Enter)
            m_chooser.setSlideHovered(true);
        else if (event->type() == QEvent::Leave)
            m_chooser.setSlideHovered(false);
        return QWidget::event(event);
    }

    // Children are painted after their parent, so the highlight lies under the button and the
    // chips.
    void paintEvent(QPaintEvent*) override
    {
        if (!m_chooser.slideHovered())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintHighlight(painter, QRectF(rect()), this);
    }

private:
    ModeChooser& m_chooser;
};

// The divider between the modes and the slide row.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::resolve(Theme::line(), this));
    }
};

// Painted by hand: a label would keep its own palette and miss the appearance.
class HelpText final : public QWidget {
public:
    HelpText(const QString& text, const QFont& font, QWidget* parent) : QWidget(parent), m_text(text), m_font(font) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(Theme::resolve(Theme::text3(), this));
        painter.drawText(QRectF(rect()), Qt::TextWordWrap, m_text);
    }

private:
    QString m_text;
    QFont m_font;
};

} // namespace

// Stacks the mode rows, a divider, the slide row and the help text in one column inside a glass
// panel. A click on a row or chip only starts a placement on the interaction; where the item goes
// is not decided here.
ModeChooser::ModeChooser(CanvasInteraction& interaction, QWidget* parent) : QWidget(parent), m_interaction(&interaction)
{
    setObjectName(QStringLiteral("mode.chooser"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The 6 points left and right are the 12 that rowWidth subtracts from the palette's width.
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    for (const BoardMode mode : allCases<BoardMode>()) {
        auto* row = new ModeRow(*this, mode, content);
        connect(row, &QAbstractButton::clicked, this, [this, mode] {
            // With no interaction to talk to, the click does nothing.
            if (m_interaction)
                m_interaction->beginPlacingMode(mode);
        });
        column->addWidget(row);
    }
    auto* divider = new QVBoxLayout;
    divider->setContentsMargins(6, 4, 6, 4);
    divider->addWidget(new Divider(content));
    column->addLayout(divider);
    column->addWidget(new SlideRow(
        *this,
        [this](SlideSize size) {
            if (m_interaction)
                m_interaction->beginPlacingSlide(size);
        },
        content));
    auto* help = new QWidget(content);
    auto* helpLayout = new QVBoxLayout(help);
    helpLayout->setContentsMargins(10, 4, 10, 2);
    const QString helpText = UIText::l(QStringLiteral("ボードを押すと置く。引くと、大きさに合わせて向きと数を決めて置く"));
    const QFont helpFont = Theme::font(10.5);
    // HelpText offers no size hint, so its holder is given a measured size. The 20 is the left and
    // right margins, the 6 the top and bottom ones.
    help->setFixedSize(int(rowWidth), int(wrappedHeight(helpFont, helpText, rowWidth - 20)) + 6);
    help->setObjectName(QStringLiteral("mode.help"));
    // The help is painted rather than held by a label, so its text is given to assistive tools by
    // name.
    help->setAccessibleName(helpText);
    column->addWidget(help);
    helpLayout->addWidget(new HelpText(helpText, helpFont, help));

    auto* panel = new GlassPanel(content, 10, false, false, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    // Comes last, when the layout holds everything that determines the size.
    adjustSize();
}

// Records the row under the pointer and signals only on a real change, so that repeated entries
// cause no repaints.
void ModeChooser::rowEntered(BoardMode mode)
{
    if (m_hovered == mode)
        return;
    m_hovered = mode;
    emit hoverChanged();
}

// Clears the hover only if this row still holds it. If the pointer goes from row A to row B and
// B's entry is handled first, A's late leave finds B recorded and must not wipe it.
void ModeChooser::rowLeft(BoardMode mode)
{
    if (m_hovered != mode)
        return;
    m_hovered.reset();
    emit hoverChanged();
}

// Kept apart from the hovered mode, as the slide row stands for no BoardMode, but announced by the
// same signal.
void ModeChooser::setSlideHovered(bool value)
{
    if (m_slideHovered == value)
        return;
    m_slideHovered = value;
    emit hoverChanged();
}

// The palette keeps every press and drag that starts on it from the board below.
void ModeChooser::mousePressEvent(QMouseEvent* event) { event->accept(); }
void ModeChooser::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void ModeChooser::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
// Qt delivers the second press of a double click as this event, so it has to be accepted as well.
void ModeChooser::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

} // namespace wexly
