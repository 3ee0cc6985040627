// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/SessionsPieces.h"

#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QList>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

#include <cmath>
#include <memory>
#include <tuple>

namespace wexly {

namespace {

// Paints a symbol centred in the widget.
class SymbolView : public QWidget {
public:
    SymbolView(const QString& name, double size, const ThemeColor& color, QFont::Weight weight, QWidget* parent)
        : QWidget(parent), m_name(name), m_size(size), m_color(color), m_weight(weight)
    {
        setObjectName(name);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return QSize(m_width > 0 ? int(m_width) : int(m_size * 1.3 + 1), int(m_size * 1.3 + 1)); }
    QSize minimumSizeHint() const override { return sizeHint(); }
    void setBoxWidth(double width) { m_width = width; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(p, QRectF(rect()), m_name, Theme::resolve(m_color, this), m_size, m_weight);
    }

private:
    QString m_name;
    double m_size;
    ThemeColor m_color;
    QFont::Weight m_weight;
    double m_width = 0;
};

constexpr qreal unbounded = 0x01000000;

// Breaks a text into lines at a width as QLabel places them: a line's leading above every line
// but the first, each line on a whole pixel.
QSizeF breakLines(QTextLayout& layout, qreal width, bool wraps, const QFont& font, QPaintDevice* device)
{
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(wraps ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font, device).leading();
    qreal height = -leading;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(0, width));
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, std::max<qreal>(0, height)};
}

// A label's text shaped and laid out on its own lines, and what was measured of it at other
// widths. Labels of the same short text in the same font share one: authors, times and rows
// repeat down a transcript, and shaping is what a label's text costs.
struct ShapedText {
    ShapedText(const QString& text, const QFont& font, bool wraps, QPaintDevice* device) : natural(text, font, device)
    {
        natural.setCacheEnabled(true);
        naturalSize = breakLines(natural, unbounded, wraps, font, device);
    }
    QTextLayout natural;
    QSizeF naturalSize;
    // Sizes at widths where the text wraps.
    QList<std::pair<qreal, QSizeF>> sizes;
};

std::shared_ptr<ShapedText> shapedText(const QString& text, const QFont& font, bool wraps, QPaintDevice* device)
{
    // Long texts are their label's own.
    if (text.size() > 256)
        return std::make_shared<ShapedText>(text, font, wraps, device);
    static QList<std::pair<QString, std::shared_ptr<ShapedText>>> held;
    const QString key = text + QChar(0x1f) + font.key() + QChar(0x1f) + QString::number(device->logicalDpiY()) + (wraps ? u'w' : u'm');
    for (qsizetype i = held.size() - 1; i >= 0; --i)
        if (held[i].first == key)
            return held[i].second;
    if (held.size() >= 128)
        held.removeFirst();
    held.append({key, std::make_shared<ShapedText>(text, font, wraps, device)});
    return held.last().second;
}

// A plain-text label that shapes its text once and only breaks it into lines again for another
// width; a QLabel shapes its text anew at every size hint and every paint. Its sizes and
// drawing follow QLabel's for plain text. A selectable label is QLabel's own.
class PlainLabel final : public QLabel {
public:
    explicit PlainLabel(QWidget* parent) : QLabel(parent) {}

    QSize sizeHint() const override
    {
        if (!own())
            return QLabel::sizeHint();
        return sizeForWidth(-1);
    }
    QSize minimumSizeHint() const override
    {
        if (!own())
            return QLabel::minimumSizeHint();
        const QSize hint = sizeForWidth(-1);
        // One line's height; with wrapping the widest word's width.
        return {sizeForWidth(0).width(), std::min(hint.height(), sizeForWidth(QWIDGETSIZE_MAX).height())};
    }
    int heightForWidth(int width) const override
    {
        if (!own())
            return QLabel::heightForWidth(width);
        return sizeForWidth(width, true).height();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!own()) {
            QLabel::paintEvent(event);
            return;
        }
        const QRect area = contentsRect();
        if (area.isEmpty() || text().isEmpty())
            return;
        // The lines as placed at this width.
        const QSizeF size = layOut(area.width(), true);
        const QTextLayout& lines = m_usesOwn ? *m_own : m_shaped->natural;
        // As QLabel draws: the lines that reach into the area, aligned in it, clipped to it.
        qreal height = 0;
        int shown = 0;
        for (; shown < lines.lineCount(); ++shown) {
            const QTextLine line = lines.lineAt(shown);
            height = line.y() + line.height();
            if (height >= area.height()) {
                ++shown;
                break;
            }
        }
        const Qt::Alignment align = alignment();
        const qreal top = align & Qt::AlignBottom ? area.height() - height
                          : align & Qt::AlignTop  ? 0
                                                  : (area.height() - height) / 2;
        QPainter painter(this);
        if (height > area.height() || size.width() > area.width())
            painter.setClipRect(area);
        painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, foregroundRole()));
        for (int i = 0; i < shown; ++i) {
            const QTextLine line = lines.lineAt(i);
            const qreal room = area.width() - line.naturalTextWidth();
            const qreal left = align & Qt::AlignRight ? room : align & Qt::AlignHCenter ? room / 2 : 0;
            line.draw(&painter, QPointF(area.left() + left, area.top() + top));
        }
    }

private:
    // An empty label is no text label to QLabel: its sizes are QLabel's.
    bool own() const
    {
        return !text().isEmpty() &&
               !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable));
    }

    // The text's size at a line width (wrapping) or on its own lines. Breaking lines shapes the
    // text again, so a text that fits takes its natural lines, other widths are measured once,
    // and a label keeps lines of its own only for the width a layout gives it (`place`).
    QSizeF layOut(qreal width, bool place = false) const
    {
        const bool wraps = wordWrap();
        QPaintDevice* device = const_cast<PlainLabel*>(this);
        if (!m_shaped || m_text != text() || m_font != font() || m_wraps != wraps) {
            m_text = text();
            m_font = font();
            m_wraps = wraps;
            QString shown = m_text;
            shown.replace(u'\n', QChar::LineSeparator);
            m_shaped = shapedText(shown, m_font, wraps, device);
            m_own.reset();
            m_ownWidth = -1;
            m_usesOwn = false;
        }
        ShapedText& shaped = *m_shaped;
        if (!wraps || width > shaped.naturalSize.width()) {
            if (place)
                m_usesOwn = false;
            return shaped.naturalSize;
        }
        if (place) {
            m_usesOwn = true;
            if (m_own && m_ownWidth == width)
                return m_ownSize;
            if (!m_own) {
                m_own = std::make_unique<QTextLayout>(shaped.natural.text(), m_font, device);
                m_own->setCacheEnabled(true);
            }
            m_ownWidth = width;
            m_ownSize = breakLines(*m_own, width, true, m_font, device);
            remember(width, m_ownSize);
            return m_ownSize;
        }
        for (const auto& [at, size] : shaped.sizes)
            if (at == width)
                return size;
        // Measured apart, so that the kept lines stay where they are.
        QTextLayout scratch(shaped.natural.text(), m_font, device);
        const QSizeF size = breakLines(scratch, width, true, m_font, device);
        remember(width, size);
        return size;
    }
    // A layout asks for a few widths in turn (its own choice, a word's, the width given).
    void remember(qreal width, const QSizeF& size) const
    {
        QList<std::pair<qreal, QSizeF>>& sizes = m_shaped->sizes;
        for (const auto& [at, held] : sizes)
            if (at == width)
                return;
        if (sizes.size() >= 6)
            sizes.removeFirst();
        sizes.append({width, size});
    }

    // QLabel's size for a width (margins included): none means its own choice.
    QSize sizeForWidth(int width, bool place = false) const
    {
        ensurePolished();
        if (minimumWidth() > 0)
            width = std::max(width, minimumWidth());
        const QMargins margins = contentsMargins();
        const int extra = 2 * margin();
        const bool tryWidth = width < 0 && wordWrap();
        if (tryWidth)
            width = std::min(fontMetrics().averageCharWidth() * 80, maximumSize().width());
        else if (width < 0)
            width = 2000;
        width -= extra + margins.left() + margins.right();
        const auto bounds = [this, place](int at) {
            const QSizeF size = layOut(at, place);
            return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
        };
        QSize text = bounds(width);
        const int line = fontMetrics().lineSpacing();
        if (tryWidth && text.height() < 4 * line && text.width() > width / 2)
            text = bounds(width / 2);
        if (tryWidth && text.height() < 2 * line && text.width() > width / 4)
            text = bounds(width / 4);
        return (text + QSize(extra + margins.left() + margins.right(), extra + margins.top() + margins.bottom())).expandedTo(minimumSize());
    }

    mutable std::shared_ptr<ShapedText> m_shaped;
    mutable QString m_text;
    mutable QFont m_font;
    mutable bool m_wraps = false;
    // Lines of its own where the text wraps at the width it was given.
    mutable std::unique_ptr<QTextLayout> m_own;
    mutable qreal m_ownWidth = -1;
    mutable QSizeF m_ownSize;
    mutable bool m_usesOwn = false;
};

// Elides its text to its width.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), m_full(text), m_mode(mode)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QLabel::setText(text);
    }
    QSize minimumSizeHint() const override { return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::setText(fontMetrics().elidedText(m_full, m_mode, width()));
        QLabel::resizeEvent(event);
    }

private:
    QString m_full;
    Qt::TextElideMode m_mode;
};

} // namespace

namespace SessionsPieces {

void setLabelColor(QLabel* label, const ThemeColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, label));
    label->setPalette(palette);
}

QLabel* label(const QString& text, double size, const ThemeColor& color, QWidget* parent, QFont::Weight weight, bool wraps)
{
    auto* view = new PlainLabel(parent);
    view->setTextFormat(Qt::PlainText);
    view->setText(text);
    view->setFont(Theme::font(size, weight));
    view->setWordWrap(wraps);
    if (wraps)
        view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    setLabelColor(view, color);
    return view;
}

QLabel* elidedLabel(const QString& text, double size, const ThemeColor& color, QWidget* parent, Qt::TextElideMode mode,
                    QFont::Weight weight)
{
    auto* view = new ElidedLabel(text, mode, parent);
    view->setFont(Theme::font(size, weight));
    setLabelColor(view, color);
    return view;
}

QWidget* symbol(const QString& name, double size, const ThemeColor& color, QWidget* parent, double width, QFont::Weight weight)
{
    auto* view = new SymbolView(name, size, color, weight, parent);
    view->setBoxWidth(width);
    view->setFixedSize(view->sizeHint());
    return view;
}

void paintLeadingRule(QPainter& p, const QWidget* widget)
{
    const QColor line = Theme::resolve(Theme::line(), widget);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (widget->devicePixelRatioF() == 1) {
        // A whole pixel and half of the next, as antialiasing draws 1.5 points.
        p.fillRect(QRect(0, 0, 1, widget->height()), line);
        QColor half = line;
        half.setAlphaF(line.alphaF() / 2);
        p.fillRect(QRect(1, 0, 1, widget->height()), half);
    } else {
        p.fillRect(QRectF(0, 0, 1.5, widget->height()), line);
    }
}

Button* hoverButton(const QString& text, const QString& symbolName, double size, const ThemeColor& color, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setButtonStyle(std::make_shared<HoverButtonStyle>());
    button->setText(text);
    if (!symbolName.isEmpty())
        button->setSymbol(symbolName);
    button->setLabelFont(Theme::font(size));
    button->setLabelColor(color);
    button->setHorizontalPadding(6);
    return button;
}

} // namespace SessionsPieces

RowButton::RowButton(QWidget* parent) : Button(parent) { setButtonStyle(std::make_shared<HoverButtonStyle>()); }

QSize RowButton::sizeHint() const { return layout() ? layout()->sizeHint() : Button::sizeHint(); }

QSize RowButton::minimumSizeHint() const { return layout() ? layout()->minimumSize() : Button::minimumSizeHint(); }

PanelBox::PanelBox(QWidget* parent) : QWidget(parent) {}

namespace {

// A box's rounded fill and outline.
void paintBox(QPainter& p, const QRectF& area, const std::optional<QColor>& fill, const std::optional<QColor>& outline, double radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = area.adjusted(0.5, 0.5, -0.5, -0.5);
    if (fill) {
        p.setPen(Qt::NoPen);
        p.setBrush(*fill);
        p.drawRoundedRect(box, radius, radius);
    }
    if (outline) {
        p.setPen(QPen(*outline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, radius, radius);
    }
}

// A box drawn once small: its corners are a box's corners, its middle row and column what lies
// along a box's edges. Antialiased rounded outlines cost much more to draw than images.
// How far a box's corner reaches in from each side, and a pixel more.
int patchCorner(double radius) { return int(std::ceil(radius + 0.5)) + 1; }

struct BoxPatch {
    QImage image;
    int corner = 0;
};

const BoxPatch& boxPatch(const std::optional<QColor>& fill, const std::optional<QColor>& outline, double radius, qreal ratio)
{
    using Key = std::tuple<QRgb, bool, QRgb, bool, double, qreal>;
    static QList<std::pair<Key, BoxPatch>> patches;
    const Key key{fill ? fill->rgba() : 0, bool(fill), outline ? outline->rgba() : 0, bool(outline), radius, ratio};
    for (const auto& [held, patch] : patches)
        if (held == key)
            return patch;
    if (patches.size() >= 32)
        patches.removeFirst();
    BoxPatch patch;
    patch.corner = patchCorner(radius);
    const int side = 2 * patch.corner + 1;
    patch.image = QImage(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    patch.image.setDevicePixelRatio(ratio);
    patch.image.fill(Qt::transparent);
    QPainter p(&patch.image);
    paintBox(p, QRectF(0, 0, side, side), fill, outline, radius);
    p.end();
    patches.append({key, patch});
    return patches.last().second;
}

} // namespace

void PanelBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool dark = Appearance::isDark(this);
    const std::optional<QColor> fill = m_fill ? std::optional<QColor>(Theme::resolve(*m_fill, dark)) : std::nullopt;
    const std::optional<QColor> outline = m_outline ? std::optional<QColor>(Theme::resolve(*m_outline, dark)) : std::nullopt;
    const double radius = m_capsule ? (height() - 1) / 2.0 : m_radius;
    if (fill || outline) {
        const qreal ratio = devicePixelRatioF();
        const int c = patchCorner(radius);
        if (width() < 2 * c + 1 || height() < 2 * c + 1) {
            paintBox(p, QRectF(rect()), fill, outline, radius);
        } else {
            const BoxPatch& patch = boxPatch(fill, outline, radius, ratio);
            // Nine pieces: the corners as they are, the edges and the middle stretched.
            const int xs[] = {0, c, width() - c, width()};
            const int ys[] = {0, c, height() - c, height()};
            const int sourceXs[] = {0, c, c + 1, 2 * c + 1};
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column) {
                    const QRectF target(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]);
                    const QRectF source(sourceXs[column] * ratio, sourceXs[row] * ratio, (sourceXs[column + 1] - sourceXs[column]) * ratio,
                                        (sourceXs[row + 1] - sourceXs[row]) * ratio);
                    p.drawImage(target, patch.image, source);
                }
        }
    }
    if (m_rule)
        SessionsPieces::paintLeadingRule(p, this);
}


} // namespace wexly
