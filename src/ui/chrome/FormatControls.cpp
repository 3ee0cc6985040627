// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/FormatControls.h"

#include "domain/content/BoardText.h"
#include "services/localization/UIText.h"
#include "ui/chrome/BarControls.h"
#include "ui/chrome/ChromeBar.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/ColorPanelBridge.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QIconEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <memory>

namespace wexly {

namespace {

// Builds the text formatting controls: faces that paint the current font or text colour, and the
// menu entries behind them. A face keeps the value it was built with and has no way to change it,
// so showing a new value takes a new face. Its menu gets a function that makes the entries from
// that same value, and a choice leaves through the caller's `pick`; nothing here stores it. Theme
// colours are mostly kept unresolved until painting, so a repaint follows a change of appearance.
constexpr double formatFaceHeight = 28;
// Used for both the measured width and the painting, which have to agree or the chevron leaves its
// place.
constexpr double formatFaceInset = 7;
constexpr double formatChevronSize = 8;

std::shared_ptr<const ButtonStyle> formatFaceStyle()
{
    // One instance serves all these faces for the life of the program; it is handed out as const,
    // so no face can alter it for the others.
    static const auto style = std::make_shared<HoverButtonStyle>();
    return style;
}

QIcon formatCheckmark()
{
    // The colour is fixed when the icon is made, unlike a swatch, which resolves its colour at
    // each paint.
    return SymbolIcon::icon(QStringLiteral("checkmark"), Theme::resolve(Theme::text(), Appearance::applicationIsDark()), 12);
}

// The family's label in its own face, then the chevron.
class FontFamilyFace final : public Button {
public:
    // wexly::label is written in full because the member label() would hide it. Without a chosen
    // font the face shows the sans one.
    explicit FontFamilyFace(std::optional<BoardFont> current)
        : m_label(UIText::l(wexly::label(current.value_or(BoardFont::sans)))), m_font(FormatControls::fontFamilyFaceFont(current))
    {
        setButtonStyle(formatFaceStyle());
        setFocusPolicy(Qt::TabFocus);
        setObjectName(QStringLiteral("fontFamilyMenu"));
        const QFontMetricsF metrics(m_font);
        // The trailing space measured with the label is the gap before the chevron. Text 40.3 wide
        // gives 7 + 40.3 + 8 + 7 = 62.3, rounded up to 63 so that nothing is cut off.
        const double width = formatFaceInset + metrics.horizontalAdvance(m_label + QLatin1Char(' ')) + formatChevronSize + formatFaceInset;
        setShapeSize({std::ceil(width), formatFaceHeight});
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    const QString& label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base goes first, so the label and chevron lie over whatever it draws.
        Button::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF shape = shapeRect();
        const QFontMetricsF metrics(m_font);
        // The same measure as in the constructor; a change to one needs the other changed too.
        const double text = metrics.horizontalAdvance(m_label + QLatin1Char(' '));
        painter.setFont(m_font);
        painter.setPen(Theme::resolve(Theme::text(), this));
        painter.drawText(QRectF(shape.left() + formatFaceInset, shape.top(), text, shape.height()),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_label);
        const QRectF chevron(shape.left() + formatFaceInset + text, shape.center().y() - formatChevronSize / 2, formatChevronSize, formatChevronSize);
        SymbolIcon::paint(painter, chevron, QStringLiteral("chevron.down"), Theme::resolve(Theme::text3(), this),
                          formatChevronSize, QFont::DemiBold);
    }

private:
    QString m_label;
    QFont m_font;
};

// An "A" over a short bar in the current colour.
class TextColorFace final : public Button {
public:
    // The bar's colour is kept as a theme colour and resolved in paintEvent for this widget.
    explicit TextColorFace(const std::optional<QString>& current) : m_bar(FormatControls::textColorBar(current))
    {
        setButtonStyle(formatFaceStyle());
        setFocusPolicy(Qt::TabFocus);
        setObjectName(QStringLiteral("textColorMenu"));
        setShapeSize({formatFaceHeight, formatFaceHeight});
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Button::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = shapeRect();
        const QFont font = Theme::font(13, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const double letter = metrics.height();
        // Letter, a gap of 1 and a bar of 3 are centred as one block: a letter 16 high makes 20,
        // so in a shape from 0 to 28 it starts at 4 and the bar spans 21 to 24.
        const double stack = letter + 1 + 3;
        const double top = shape.center().y() - stack / 2;
        painter.setFont(font);
        painter.setPen(Theme::resolve(Theme::text(), this));
        painter.drawText(QRectF(shape.left(), top, shape.width(), letter), Qt::AlignCenter, QStringLiteral("A"));
        QPainterPath bar;
        bar.addRoundedRect(QRectF(shape.center().x() - 7, top + letter + 1, 14, 3), 1, 1);
        painter.fillPath(bar, Theme::resolve(m_bar, this));
    }

private:
    ThemeColor m_bar;
};

// A disc inset one point in its square, in the colour of the appearance it is drawn in.
class SwatchEngine final : public QIconEngine {
public:
    explicit SwatchEngine(ThemeColor color) : m_color(std::move(color)) {}

    // Mode and state are ignored, so a disabled or selected entry shows the same disc. The painter
    // belongs to the caller, hence the save and restore.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::resolve(m_color, Appearance::applicationIsDark()));
        // Grows with the icon: 1 at a width of 12, 2 at 24.
        const double inset = rect.width() / 12.0;
        painter->drawEllipse(QRectF(rect).adjusted(inset, inset, -inset, -inset));
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap out(size);
        // A new pixmap holds undefined pixels, so it is cleared before the disc is drawn over part
        // of it.
        out.fill(Qt::transparent);
        QPainter painter(&out);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return out;
    }
    // The caller owns the copy; QIcon asks for one when a shared icon has to be detached.
    QIconEngine* clone() const override { return new SwatchEngine(m_color); }
    // The disc is drawn afresh at whatever size is asked, so no size needs rounding to a stored
    // one.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

private:
    ThemeColor m_color;
};

} // namespace

// This order is the order of the colour menu, and these strings are what `pick` receives, so they
// are values and not display text.
const QStringList& FormatControls::colorNames()
{
    static const QStringList names{QStringLiteral("default"), QStringLiteral("gray"),  QStringLiteral("yellow"),
                                   QStringLiteral("green"),   QStringLiteral("blue"),  QStringLiteral("pink"),
                                   QStringLiteral("red"),     QStringLiteral("orange"), QStringLiteral("purple")};
    return names;
}

// The text shown for a colour value. A name not in the table comes back unchanged; the table's
// order has no effect on the menu.
QString FormatControls::colorName(const QString& name)
{
    static const QList<std::pair<QString, QString>> shown{
        {QStringLiteral("default"), QStringLiteral("既定")}, {QStringLiteral("gray"), QStringLiteral("灰")},
        {QStringLiteral("red"), QStringLiteral("赤")},       {QStringLiteral("orange"), QStringLiteral("橙")},
        {QStringLiteral("yellow"), QStringLiteral("黄")},    {QStringLiteral("green"), QStringLiteral("緑")},
        {QStringLiteral("blue"), QStringLiteral("青")},      {QStringLiteral("purple"), QStringLiteral("紫")},
        {QStringLiteral("pink"), QStringLiteral("桃")},
    };
    for (const auto& [key, text] : shown) {
        if (key == name)
            return UIText::l(text);
    }
    return name;
}

QFont FormatControls::fontFamilyFaceFont(std::optional<BoardFont> current)
{
    // The size passed here is overwritten below; the family and weight are what is kept.
    QFont font = nsFont(current.value_or(BoardFont::sans), 12, QFont::Normal, false);
    // Sized as the bar's other texts are, in layout pixels (a board font's size is in points).
    font.setPointSizeF(Theme::font(12).pointSizeF());
    return font;
}

// With no current font no entry is ticked, even though the face then shows the sans label.
QList<PopUpItem> FormatControls::fontFamilyItems(std::optional<BoardFont> current, std::function<void(BoardFont)> pick)
{
    QList<PopUpItem> items;
    for (const BoardFont font : allBoardFonts()) {
        items.append(PopUpItem::action(UIText::l(label(font)), current == font, false, [pick, font] {
            if (pick)
                pick(font);
        }));
    }
    return items;
}

// The face is made without a parent, so the caller has to place it in a widget or layout that will
// own it.
QWidget* FormatControls::fontFamilyMenu(std::optional<BoardFont> current, std::function<void(BoardFont)> pick)
{
    auto* face = new FontFamilyFace(current);
    HoverName::install(face, QStringLiteral("字体"), HoverName::Edge::top);
    // The menu opens after this call has returned, so the value and the callback are held by copy.
    BarControls::opensMenu(face, [current, pick = std::move(pick)] { return fontFamilyItems(current, pick); });
    return face;
}

// No colour and "default" look the same: both give the theme's text colour.
ThemeColor FormatControls::textColorBar(const std::optional<QString>& current)
{
    if (!current || *current == u"default")
        return Theme::text();
    return BoardText::color(current);
}

// The panel needs a concrete colour to start from, so a value for which nsColor has none starts at
// the text colour of the given appearance.
QColor FormatControls::panelInitial(const std::optional<QString>& current, bool dark)
{
    if (const std::optional<ThemeColor> color = BoardText::nsColor(current))
        return Theme::resolve(*color, dark);
    return Theme::resolve(Theme::text(), dark);
}

// An entry is ticked only when `current` equals its name, so a custom colour ticks none, and
// neither does an unset one, not even "default".
QList<PopUpItem> FormatControls::textColorItems(const std::optional<QString>& current, std::function<void(const QString&)> pick)
{
    QList<PopUpItem> items;
    for (const QString& name : colorNames()) {
        PopUpItem item = PopUpItem::action(colorName(name), current == name, false, [pick, name] {
            if (pick)
                pick(name);
        });
        // Tick and swatch share the one icon place, so the current colour shows the tick instead
        // of its disc.
        item.icon = item.checked ? formatCheckmark() : swatchImage(name);
        items.append(item);
    }
    items.append(PopUpItem::divider());
    // The starting colour is worked out when the entry is chosen, so it follows the appearance at
    // that time.
    items.append(PopUpItem::action(UIText::l(QStringLiteral("ほかの色…")), [current, pick] {
        ColorPanelBridge::shared().open(panelInitial(current, Appearance::applicationIsDark()), pick);
    }));
    return items;
}

// `name` is only the hover name, which lets one kind of menu serve under different titles.
QWidget* FormatControls::textColorMenu(const std::optional<QString>& current, const QString& name,
                                       std::function<void(const QString&)> pick)
{
    auto* face = new TextColorFace(current);
    HoverName::install(face, name, HoverName::Edge::top);
    BarControls::opensMenu(face, [current, pick = std::move(pick)] { return textColorItems(current, pick); });
    return face;
}

Button* FormatControls::toggle(const QString& symbol, bool on, const QString& name, std::function<void()> action)
{
    return BarControls::toggle(symbol, on, name, std::move(action));
}

QWidget* FormatControls::divider() { return barDivider(18, 2); }

// The board's own colour for a name comes first; "default" and "gray" use the theme's text colours
// only when there is none, and what remains is looked up among the note colours.
ThemeColor FormatControls::swatchColor(const QString& name)
{
    if (const std::optional<ThemeColor> color = BoardText::nsColor(name))
        return *color;
    if (name == u"default")
        return Theme::text();
    if (name == u"gray")
        return Theme::text2();
    return ThemeColor::noteColor(name);
}

// QIcon takes ownership of the engine, so it is not deleted here.
QIcon FormatControls::swatchImage(const QString& name) { return QIcon(new SwatchEngine(swatchColor(name))); }

} // namespace wexly
